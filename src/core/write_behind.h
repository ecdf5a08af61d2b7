#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Starts the disk writes of a file's newly written bytes on a thread of its
// own, for a file that is flushed before it takes its place (a save): the
// flush then has little left to write, and the writer never waits for the
// disk on the way. Only a hint: the flush still writes, and reports, all.
class TWriteBehind {
public:
    // Takes over fd (a descriptor of its own, read access is enough); a
    // negative fd makes every call do nothing.
    explicit TWriteBehind(int fd) : fd_(fd) {}
    ~TWriteBehind();
    TWriteBehind(const TWriteBehind&) = delete;
    TWriteBehind& operator=(const TWriteBehind&) = delete;

    // Bytes [offset, offset + count) of the file were written. Writes that
    // walk on from one another, forwards or backwards, up to four such
    // walks at a time, are handed over a megabyte or more at a time, not
    // waking the thread for each small write.
    void Written(uint64_t offset, uint64_t count);

private:
    struct TRange {
        uint64_t offset, count;
    };
    void Hand(const TRange& range);
    void Run();

    static constexpr uint64_t kBatch = 1 << 20;
    static constexpr size_t kWalks = 4;

    int fd_;
    std::vector<TRange> pending_;  // the writer's own, not yet handed over, oldest first
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<TRange> queued_;
    bool stop_ = false;
    std::thread thread_;
};
