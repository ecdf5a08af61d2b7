/*
 * Hands notifications from posting threads to a taker in arrival order; one mutex guards the
 * deque, and each post wakes the waiters.
 */
#include "notification_queue.h"

void TWaveNotificationQueue::PostWaveNotification(const TWaveNotification& notification) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(notification);
    }
    posted_.notify_all();
}

std::optional<TWaveNotification> TWaveNotificationQueue::Take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock, so a spurious wake-up just waits out the remaining
    // timeout.
    if (!posted_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) return std::nullopt;
    const TWaveNotification notification = queue_.front();
    queue_.pop_front();
    return notification;
}

size_t TWaveNotificationQueue::Size() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}
