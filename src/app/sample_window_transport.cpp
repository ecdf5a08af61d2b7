#include <algorithm>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

#include "core/app_context.h"
#include "core/sample.h"
#include "view/settings.h"
#include "core/undo_store.h"
#include "main_frame.h"
#include "sample_window.h"
#include "widgets/level_meter_view.h"
#include "window_commands.h"

// Record, Play and Stop of the sample window over the take's devices: the
// devices report finished buffers from their own threads, the poster turns
// each report into an event of this window, and the window hands it to the
// take on the GUI thread. Timer 1000 (every 100 ms, from a successful start
// to the end of the transfer) shows the position, moves the play cursor and
// feeds the realtime analyzer. The level meters get the sound of every
// buffer the take's transport moves (or the monitor's) and show while one
// of them runs.

bool TSampleWindow::event(QEvent* event) {
    if (event->type() != TWaveNotifyEvent::EventType()) return QWidget::event(event);
    WaveNotified(static_cast<TWaveNotifyEvent*>(event)->Notification());
    return true;
}

void TSampleWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() == transportTimer_.timerId()) TransportTick();
    else QWidget::timerEvent(event);
}

void TSampleWindow::Record() {
    TSample& take = *take_;
    const bool idle = take.Transport().State() == kTransportIdle;
    // Recording writes from the mark's start over what is there.
    if (idle && view_.RecordAsksOverwrite() &&
        parts_.services.Ask("Overwrite recorded section?", false) != TAnswer::Yes)
        return;
    if (idle) {
        if (take.Activity() != kActivityIdle) {
            parts_.services.ErrorBox("Cannot record while processing sample", "");
        } else {
            // The input goes to the recording now.
            StopMonitoring();
            // The frames the recording writes over are kept as it goes, for Undo.
            undo_->BeginRecording();
            if (take.Transport().StartRecording(parts_.devices, poster_, parts_.settings.inputDevice)) {
                transportTimer_.start(kTransportTimerMs, this);
                Apply(view_.StartRecordingView());
            } else {
                undo_->EndRecording();
            }
            UpdateMeters();
            parts_.services.TakeStateChanged();
        }
    }
    if (take.Format().channels == 2) Apply(view_.SelectBothChannels());
}

void TSampleWindow::Play() {
    TSample& take = *take_;
    if (take.IsEmpty()) return;
    if (take.Activity() & kActivityRecording) {
        parts_.services.ErrorBox("Cannot play while processing sample", "");
        return;
    }
    const TRangeHistory& mark = take.Mark();
    const uint32_t start = mark.From();
    const uint32_t end = mark.Length() == 0 ? take.Length() : mark.To();
    const int16_t repeats = 1;
    // The meters show the playback instead.
    if (take.Transport().State() == kTransportIdle) StopMonitoring();
    // A second Play while the take plays is refused by the take.
    if (take.Transport().StartPlayback(parts_.devices, poster_, parts_.settings.outputDevice, &start, &end, &repeats, 1)) {
        status_[kInfo].SetText("Playing");
        if (parts_.settings.realtimeSpectrum == 1) {
            QPointer<TSampleWindow> self(this);
            analyzer_ = parts_.commands.OpenAnalyzer(*this, [self] {
                if (self) self->analyzer_ = {};
            });
        }
        transportTimer_.start(kTransportTimerMs, this);
        view_.StartPlayCursor(start);
        Apply({.overlay = true});
        UpdateMeters();
    }
    parts_.services.TakeStateChanged();
}

void TSampleWindow::Stop() {
    TSample& take = *take_;
    switch (take.Transport().State()) {
        // The buffers the reset returns end the transfer through their notifications.
        case kTransportPlaying: take.Transport().StopPlayback(); return;
        case kTransportRecording: take.Transport().StopRecording(); return;
        default: break;
    }
    if (monitor_.Running()) {
        StopMonitoring();
        return;
    }
    if (!view_.Display().computing && take.Activity() != kActivityIdle &&
        parts_.services.Ask("Halt all active tasks processing this take ?", false) == TAnswer::Yes)
        Apply(view_.Halt());
}

void TSampleWindow::MonitorInput() {
    if (monitor_.Running()) {
        StopMonitoring();
        return;
    }
    if (take_->Transport().State() != kTransportIdle || take_->IsBusy()) return;
    if (monitor_.Start(parts_.services, parts_.devices, monitorRelay_, parts_.settings.inputDevice, take_->Format(),
                       meter_))
        status_[kInfo].SetText("Monitoring input");
    UpdateMeters();
}

void TSampleWindow::StopMonitoring() {
    if (!monitor_.Running()) return;
    monitor_.Stop();
    ShowStatusTexts();
    UpdateMeters();
}

void TSampleWindow::MonitorNotified(const TWaveNotification& notification) {
    monitor_.OnBufferDone(notification.transfer);
    // A buffer the device no longer took ended the monitoring.
    if (!monitor_.Running()) {
        ShowStatusTexts();
        UpdateMeters();
    }
    meterView_->update();
}

void TSampleWindow::UpdateMeters() {
    // The window's own transfers (a playlist's run without it), the monitor, a lit clip indicator.
    const bool wanted = transportTimer_.isActive() || monitor_.Running() || meter_.AnyClipped();
    if (auto* frame = qobject_cast<TMainFrame*>(window()))
        if (QAction* monitor = frame->Action(TCommand::MonitorInput)) {
            monitor->setCheckable(true);
            monitor->setChecked(monitor_.Running());
        }
    meterView_->update();
    if (wanted == (view_.MeterHeight() > 0)) return;
    view_.SetMeterHeight(wanted ? TLevelMeterView::HeightFor(take_->Format().channels) + 2 : 0);
    // The meters' strip comes on top of the waveform's least height.
    setMinimumHeight(std::max(200, MinimumHeight()));
    meterView_->setVisible(wanted);
    Apply({.eraseAll = true});
}

void TSampleWindow::TransportTick() {
    TSample& take = *take_;
    meterView_->update();
    if (take.Transport().State() == kTransportPlaying) {
        if (analyzer_.update) analyzer_.update();
        meter_.Advance(take.Transport().PlayPosition(false));
        const uint32_t p = take.Transport().PlayPosition(true);
        status_[kInfo].SetText(view_.PlayingText(p));
        DescribeForAssistiveTechnology();
        Apply(view_.AdvancePlayCursor(p));
    } else if (take.Transport().State() == kTransportRecording) {
        status_[kInfo].SetText(view_.RecordingText(take.Transport().RecordPosition()));
        // The waveform grows as the buffers arrive.
        Apply(view_.AdvanceRecording(take.Transport().RecordedEnd()));
        DescribeForAssistiveTechnology();
    }
}

void TSampleWindow::WaveNotified(const TWaveNotification& notification) {
    if (notification.message == TWaveMessage::OutputDone) {
        if (take_->Transport().OnPlayBufferDone(notification.transfer)) PlaybackEnded();
    } else if (take_->Transport().OnRecordBufferDone(notification.transfer)) {
        RecordingClosed();
    }
}

void TSampleWindow::PlaybackEnded() {
    transportTimer_.stop();
    meter_.Silence();
    UpdateMeters();
    CloseAnalyzer();
    ShowStatusTexts();
    parts_.services.TakeStateChanged();
    // The take is idle again, so the play cursor is no longer drawn.
    Apply({.overlay = true});
}

void TSampleWindow::RecordingClosed() {
    transportTimer_.stop();
    undo_->EndRecording();
    meter_.Silence();
    UpdateMeters();
    if (!take_->Transport().RecordingError().empty()) parts_.services.ErrorBox(take_->Transport().RecordingError(), "");
    Apply(view_.RecordingEnded());
    parts_.services.TakeStateChanged();
}

void TSampleWindow::CloseAnalyzer() {
    // Closing the analyzer reports back through its closed callback, which clears analyzer_.
    if (QWidget* window = analyzer_.window) {
        analyzer_ = {};
        window->close();
    }
}
