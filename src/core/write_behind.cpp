/*
 * Merges neighbouring writes into larger ranges and has a background thread start their disk
 * writes. Written collects ranges in pending_, which only the writer's side touches; Hand moves
 * them to queued_, shared under mutex_, and Run drains that.
 */
#include "write_behind.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

TWriteBehind::~TWriteBehind() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock, so Run cannot miss it between testing its condition and going to
            // sleep.
            stop_ = true;  // what is still queued is left to the flush
        }
        wake_.notify_one();
        thread_.join();
    }
    // Closed only after the join, as Run uses the descriptor.
    if (fd_ >= 0) ::close(fd_);
}

void TWriteBehind::Written(uint64_t offset, uint64_t count) {
    if (fd_ < 0 || count == 0) return;
    auto walk = std::find_if(pending_.begin(), pending_.end(), [&](const TRange& r) {
        return r.offset + r.count == offset || offset + count == r.offset;
    });
    if (walk == pending_.end()) {
        // A fifth walk pushes out the oldest, whatever its size.
        if (pending_.size() == kWalks) {
            Hand(pending_.front());
            pending_.erase(pending_.begin());
        }
        walk = pending_.insert(pending_.end(), {offset, count});
    } else {
        walk->offset = std::min(walk->offset, offset);
        walk->count += count;
    }
    if (walk->count < kBatch) return;
    // Handed over before the erase, which would invalidate the reference.
    Hand(*walk);
    pending_.erase(walk);
}

void TWriteBehind::Hand(const TRange& range) {
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(range);
    }
    if (!thread_.joinable()) {
        // Signals stay with the threads that were there before.
        sigset_t all, old;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &old);
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // Needs no lock without a thread; the next Hand tries again.
            queued_.clear();  // no thread to be had: the flush writes it all
        }
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (!thread_.joinable()) return;
    }
    wake_.notify_one();
}

void TWriteBehind::Run() {
    std::vector<TRange> ranges;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queued_.empty(); });
            if (stop_) return;
            // Swapping lets the disk calls run without the lock.
            ranges.swap(queued_);
        }
        for (const TRange& r : ranges) ::sync_file_range(fd_, off_t(r.offset), off_t(r.count), SYNC_FILE_RANGE_WRITE);
        ranges.clear();
    }
}
