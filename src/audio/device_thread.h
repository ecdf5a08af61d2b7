#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/wave_device.h"

// The thread behind one open device: it takes the queued buffers in order,
// moves each through the device's stream a chunk at a time, and posts it back
// done. Only the queue, the counters and the notifications cross threads, all
// under one lock; a buffer's data belongs to this thread from queueing until
// its notification is posted.
class TDeviceThread {
public:
    // Moves bytes between a buffer and the stream; returns the bytes moved. A
    // short count means the stream has no more to give or take: the thread
    // then stalls until the next Reset.
    using TMove = std::function<uint32_t(uint8_t* data, uint32_t bytes)>;

    TDeviceThread(TWaveNotifySink& sink, TWaveNotification notification, uint32_t chunkBytes, TMove move,
                  bool running);
    ~TDeviceThread();
    TDeviceThread(const TDeviceThread&) = delete;
    TDeviceThread& operator=(const TDeviceThread&) = delete;

    TWaveResult Queue(TWaveBufferHeader& header);
    void SetRunning(bool running);
    // Waits until no chunk is in flight, then posts every queued buffer back
    // done (the first with the bytes moved into it so far) and stops
    // consuming when pause is set.
    void Reset(bool pause);
    // Bytes moved since the device was opened.
    uint32_t Position();

private:
    void Loop();

    TWaveNotifySink& sink_;
    const TWaveNotification notification_;
    const uint32_t chunkBytes_;
    const TMove move_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TWaveBufferHeader*> queue_;
    uint32_t progress_ = 0;  // bytes of the front buffer already moved
    uint32_t position_ = 0;
    bool running_;
    bool stalled_ = false;
    bool busy_ = false;
    bool resetting_ = false;  // keeps the thread from starting a chunk while Reset waits
    bool quit_ = false;
    std::thread thread_;
};
