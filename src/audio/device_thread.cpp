/*
 * Runs one device's buffers through its stream on a thread of its own. Queue, SetRunning and Reset
 * change shared state under mutex_ and signal changed_; Loop sleeps until there is work and moves
 * one chunk at a time. The lock is released during the move, and busy_ marks that time so that
 * Reset does not take back a buffer in use.
 */
#include "device_thread.h"

#include <algorithm>

TDeviceThread::TDeviceThread(TWaveNotifySink& sink, TWaveNotification notification, uint32_t chunkBytes, TMove move,
                             bool running)
    : sink_(sink), notification_(notification), chunkBytes_(chunkBytes), move_(std::move(move)), running_(running) {
    // Started in the body, when all members that Loop uses are initialised.
    thread_ = std::thread([this] { Loop(); });
}

// A chunk in flight is finished before the join returns. Buffers still queued are not posted back
// here; Reset does that.
TDeviceThread::~TDeviceThread() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

TWaveResult TDeviceThread::Queue(TWaveBufferHeader& header) {
    if (!(header.flags & kWaveHeaderPrepared)) return kWaveErrorUnprepared;
    if (header.flags & kWaveHeaderQueued) return kWaveErrorStillPlaying;
    {
        std::lock_guard lock(mutex_);
        header.flags = (header.flags | kWaveHeaderQueued) & ~kWaveHeaderDone;
        header.bytesRecorded = 0;
        queue_.push_back(&header);
    }
    changed_.notify_all();
    return kWaveOk;
}

void TDeviceThread::SetRunning(bool running) {
    {
        std::lock_guard lock(mutex_);
        running_ = running;
    }
    changed_.notify_all();
}

void TDeviceThread::Reset(bool pause) {
    std::unique_lock lock(mutex_);
    // Without this flag the loop could begin the next chunk before the waiting Reset gets the
    // lock.
    resetting_ = true;
    changed_.wait(lock, [this] { return !busy_; });
    resetting_ = false;
    for (TWaveBufferHeader* header : queue_) {
        header->bytesRecorded = header == queue_.front() ? progress_ : 0;
        header->flags = (header->flags | kWaveHeaderDone) & ~kWaveHeaderQueued;
        sink_.PostWaveNotification(notification_);
    }
    queue_.clear();
    progress_ = 0;
    stalled_ = false;
    if (pause) running_ = false;
    changed_.notify_all();
}

uint32_t TDeviceThread::Position() {
    std::lock_guard lock(mutex_);
    return position_;
}

void TDeviceThread::Loop() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!running_ || stalled_ || resetting_ || queue_.empty()) {
            // Wakes for any change, even a spurious one; the loop then checks all conditions
            // again.
            changed_.wait(lock);
            continue;
        }
        TWaveBufferHeader& header = *queue_.front();
        const uint32_t offset = progress_;
        // With chunks of 4096 bytes, a buffer of 10000 is moved as 4096, 4096 and 1808.
        const uint32_t wanted = std::min(chunkBytes_, header.bufferLength - offset);
        busy_ = true;
        lock.unlock();
        const uint32_t moved = std::min(move_(header.data + offset, wanted), wanted);
        lock.lock();
        busy_ = false;
        progress_ += moved;
        position_ += moved;
        // The buffer stays at the front with its progress, which the next Reset reports as
        // bytesRecorded.
        if (moved < wanted) stalled_ = true;
        if (progress_ == header.bufferLength) {
            header.bytesRecorded = progress_;
            header.flags = (header.flags | kWaveHeaderDone) & ~kWaveHeaderQueued;
            queue_.pop_front();
            progress_ = 0;
            sink_.PostWaveNotification(notification_);
        }
        changed_.notify_all();
    }
}
