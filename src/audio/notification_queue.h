#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "core/wave_device.h"

// The device notifications of a host without an event loop (the CLI, the
// tests): devices post from their threads, the owner takes them on its own.
class TWaveNotificationQueue : public TWaveNotifySink {
public:
    void PostWaveNotification(const TWaveNotification& notification) override;
    // The oldest notification, waiting up to timeout for one; none when the time ran out.
    std::optional<TWaveNotification> Take(std::chrono::milliseconds timeout);
    size_t Size();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<TWaveNotification> queue_;
};
