// Performing the playlist: runs of adjacent segments through the take's
// playback engine, pauses and key waits by their elements.
#include "core/sample.h"
#include "core/wave_device.h"
#include "playlist/playlist_runs.h"
#include "playlist/playlist_text.h"
#include "playlist/playlist_volume.h"
#include "event_wait.h"
#include "playlist_window.h"

void TPlayListWindow::Play() {
    // One performance at a time: a Play during a pause or a key wait of the
    // running one is refused like one while the take plays.
    if (playing_ || take_.Transport().State() != kTransportIdle) return;
    // The empty last line plays the whole list.
    const int start = SelectedLine() < list_.Count() ? SelectedLine() : 0;
    playing_ = true;
    stopRequested_ = skipRequested_ = false;
    status_.SetText("Playing");
    int i = start, last = start;
    while (i < list_.Count() && !stopRequested_) {
        TPlayListElement* element = list_.ElementAt(i);
        current_ = element;
        if (!dynamic_cast<TSegment*>(element)) {
            Perform(i);
            element->Play(&events_);
            last = i++;
            continue;
        }
        i = PlayRun(i, last);
        skipRequested_ = false;
    }
    SelectLine(stopRequested_ ? last : start);
    playing_ = false;
    current_ = nullptr;
    status_.SetText(ElementCountText(list_.Count()));
}

int TPlayListWindow::PlayRun(int i, int& last) {
    // The engine copies the arrays; the follower reads them while the run plays.
    const TSegmentRun run = CollectRun(list_, i, take_.Length());
    // The first segment's volume is in force before the first buffer plays;
    // the engine then restores that volume at its end, and the run restores
    // the device's own.
    uint32_t deviceVolume = kWaveFullVolume;
    if (devices_.GetOutputVolume(outputDevice_, deviceVolume) != kWaveOk) deviceVolume = kWaveFullVolume;
    SetSegmentVolume(i);
    SelectLine(i);
    take_.Transport().StartPlayback(devices_, poster_, outputDevice_, run.from.data(), run.to.data(), run.loops.data(), run.count);
    Perform(i);
    TRunFollower follower(run);
    WaitUntil([&] {
        if (take_.Transport().State() != kTransportPlaying || stopRequested_ || skipRequested_) return true;
        if (follower.Advance(take_.Transport().PlayPosition(false))) {
            current_ = list_.ElementAt(i + follower.Index());
            Perform(i + follower.Index());
        }
        return false;
    });
    last = i + follower.Index();
    const bool interrupted = stopRequested_ || skipRequested_;
    if (interrupted) {
        take_.Transport().StopPlayback();
        WaitUntil([&] { return take_.Transport().State() == kTransportIdle; });
    }
    devices_.SetOutputVolume(outputDevice_, deviceVolume);
    return interrupted ? last + 1 : i + run.count;
}

void TPlayListWindow::SetSegmentVolume(int i) {
    if (const auto* segment = dynamic_cast<const TSegment*>(list_.ElementAt(i)))
        devices_.SetOutputVolume(outputDevice_, SegmentOutputVolume(segment->Volume(), segment->Pan()));
}

void TPlayListWindow::Perform(int i) {
    SelectLine(i);
    SetSegmentVolume(i);
}

void TPlayListWindow::Stop() {
    if (current_) current_->Abort();
    stopRequested_ = true;
    if (wait_) wait_->Wake();
}

void TPlayListWindow::Next() {
    if (dynamic_cast<TSegment*>(current_)) skipRequested_ = true;
    else if (current_) current_->Abort();
    if (wait_) wait_->Wake();
}

void TPlayListWindow::WaitUntil(const std::function<bool()>& done) {
    TEventWait wait(done);
    TEventWait* outer = wait_;
    wait_ = &wait;
    wait.Run();
    wait_ = outer;
}

bool TPlayListWindow::event(QEvent* event) {
    if (event->type() != TWaveNotifyEvent::EventType()) return QWidget::event(event);
    const TWaveNotification& notification = static_cast<TWaveNotifyEvent*>(event)->Notification();
    if (notification.message == TWaveMessage::OutputDone && take_.Transport().OnPlayBufferDone(notification.transfer) && wait_)
        wait_->Wake();
    return true;
}
