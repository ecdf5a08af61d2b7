/*
 * Pumps device notifications into the take until its transport is idle. Each pass waits on the
 * queue for up to one interval, gives a notification to the take's record or playback handler,
 * then looks at the interrupt flag and at whether a tick is due. A stop only asks the transport to
 * end; the loop keeps collecting buffers afterwards.
 */
#include "transfer_loop.h"

#include <signal.h>

#include <atomic>

namespace {

std::atomic<bool> interrupted{false};

void OnInterrupt(int) { interrupted = true; }

// SIGINT sets the flag for as long as it lives.
class TInterruptCatcher {
public:
    explicit TInterruptCatcher(bool active) : active_(active) {
        // A Ctrl+C left over from an earlier transfer must not stop this one.
        interrupted = false;
        if (!active_) return;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &old_);
    }
    ~TInterruptCatcher() {
        if (active_) sigaction(SIGINT, &old_, nullptr);
    }

private:
    const bool active_;
    struct sigaction old_ {};
};

}  // namespace

bool RunTransfer(TWaveNotificationQueue& queue, TSample& take, const std::function<bool()>& tick,
                 bool stopOnInterrupt, std::chrono::milliseconds interval) {
    using TClock = std::chrono::steady_clock;
    constexpr auto kStalled = std::chrono::seconds(10);
    const TInterruptCatcher catcher(stopOnInterrupt);
    bool stopped = false;
    const auto stop = [&] {
        // The interrupt flag stays set, so later passes call this again; the guard makes those
        // repeats do nothing.
        if (stopped) return;
        stopped = true;
        if (take.Transport().State() == kTransportRecording) take.Transport().StopRecording();
        else take.Transport().StopPlayback();
    };
    auto lastNotification = TClock::now();
    auto nextTick = TClock::now();
    while (take.Transport().State() != kTransportIdle) {
        if (const auto notification = queue.Take(interval)) {
            lastNotification = TClock::now();
            const bool finished = notification->message == TWaveMessage::InputData
                                      ? take.Transport().OnRecordBufferDone(notification->transfer)
                                      : take.Transport().OnPlayBufferDone(notification->transfer);
            if (finished) return true;
        } else if (TClock::now() - lastNotification > kStalled) {
            if (stopped) return false;
            stop();
            // Gives the stop its own 10 s to bring buffers back before a second stall ends the
            // loop with false.
            lastNotification = TClock::now();
        }
        if (interrupted) stop();
        // With a notification every 10 ms and an interval of 100 ms, about nine passes in ten end
        // here.
        if (TClock::now() < nextTick) continue;
        nextTick = TClock::now() + interval;
        if (tick()) stop();
    }
    return true;
}
