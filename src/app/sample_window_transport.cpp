#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

#include "core/app_context.h"
#include "core/sample.h"
#include "view/settings.h"
#include "core/undo_store.h"
#include "sample_window.h"
#include "window_commands.h"

// Record, Play and Stop of the sample window over the take's devices: the
// devices report finished buffers from their own threads, the poster turns
// each report into an event of this window, and the window hands it to the
// take on the GUI thread. Timer 1000 (every 100 ms, from a successful start
// to the end of the transfer) shows the position, moves the play cursor and
// feeds the realtime analyzer.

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
    if (idle && view_.RecordAsksOverwrite() && Context().Ask("Overwrite recorded section?", false) != TAnswer::Yes)
        return;
    if (idle) {
        if (take.Activity() != kActivityIdle) {
            Context().ErrorBox("Cannot record while processing sample", "");
        } else {
            if (take.Transport().StartRecording(parts_.devices, poster_, parts_.settings.inputDevice)) {
                transportTimer_.start(kTransportTimerMs, this);
                Apply(view_.StartRecordingView());
            }
            undo_->Reset();
            Context().TakeStateChanged();
        }
    }
    if (take.Format().channels == 2) Apply(view_.SelectBothChannels());
}

void TSampleWindow::Play() {
    TSample& take = *take_;
    if (take.IsEmpty()) return;
    if (take.Activity() & kActivityRecording) {
        Context().ErrorBox("Cannot play while processing sample", "");
        return;
    }
    const TRangeHistory& mark = take.Mark();
    const uint32_t start = mark.From();
    const uint32_t end = mark.Length() == 0 ? take.Length() : mark.To();
    const int16_t repeats = 1;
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
    }
    Context().TakeStateChanged();
}

void TSampleWindow::Stop() {
    TSample& take = *take_;
    switch (take.Transport().State()) {
        // The buffers the reset returns end the transfer through their notifications.
        case kTransportPlaying: take.Transport().StopPlayback(); return;
        case kTransportRecording: take.Transport().StopRecording(); return;
        default: break;
    }
    if (!view_.Display().computing && take.Activity() != kActivityIdle &&
        Context().Ask("Halt all active tasks processing this take ?", false) == TAnswer::Yes)
        Apply(view_.Halt());
}

void TSampleWindow::TransportTick() {
    TSample& take = *take_;
    if (take.Transport().State() == kTransportPlaying) {
        if (analyzer_.update) analyzer_.update();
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
    CloseAnalyzer();
    ShowStatusTexts();
    Context().TakeStateChanged();
    // The take is idle again, so the play cursor is no longer drawn.
    Apply({.overlay = true});
}

void TSampleWindow::RecordingClosed() {
    transportTimer_.stop();
    if (!take_->Transport().RecordingError().empty()) Context().ErrorBox(take_->Transport().RecordingError(), "");
    Apply(view_.RecordingEnded());
    Context().TakeStateChanged();
}

void TSampleWindow::CloseAnalyzer() {
    // Closing the analyzer reports back through its closed callback, which clears analyzer_.
    if (QWidget* window = analyzer_.window) {
        analyzer_ = {};
        window->close();
    }
}
