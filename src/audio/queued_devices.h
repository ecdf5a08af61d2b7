#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/wave_device.h"
#include "device_thread.h"

// What a back-end provides for one open device: a stream of PCM bytes in the
// device's format, read or written a chunk at a time on the device thread.
// Read and Write block as long as the device needs (a real device's clock or
// the virtual devices' pacing) and return the bytes moved.
class TInputStream {
public:
    virtual ~TInputStream() = default;
    virtual bool Start() = 0;
    virtual uint32_t Read(uint8_t* data, uint32_t bytes) = 0;
    virtual void Stop() = 0;
};

class TOutputStream {
public:
    virtual ~TOutputStream() = default;
    virtual uint32_t Write(const uint8_t* data, uint32_t bytes) = 0;
    // Drops what the stream holds but has not played yet.
    virtual void Discard() = 0;
};

// The shared volume cell of one output device number (see ApplyVolume).
using TVolumeCell = std::shared_ptr<std::atomic<uint32_t>>;

// About 10 ms of sound in whole frames: how much the device thread moves at once.
uint32_t DeviceChunkBytes(const TPcmFormat& format);

class TQueuedInDevice : public TWaveInDevice {
public:
    TQueuedInDevice(std::unique_ptr<TInputStream> stream, const TPcmFormat& format, TWaveNotifySink& sink,
                    uint32_t transfer);
    TWaveResult AddBuffer(TWaveBufferHeader& header) override { return thread_.Queue(header); }
    TWaveResult Start() override;
    TWaveResult Reset() override;
    uint32_t Position() override { return thread_.Position(); }

private:
    std::unique_ptr<TInputStream> stream_;
    TDeviceThread thread_;  // after stream_: stops before the stream goes
};

// Plays through the stream with the device's volume applied in software.
class TQueuedOutDevice : public TWaveOutDevice {
public:
    TQueuedOutDevice(std::unique_ptr<TOutputStream> stream, const TPcmFormat& format, TWaveNotifySink& sink,
                     uint32_t transfer, TVolumeCell volume);
    TWaveResult Write(TWaveBufferHeader& header) override { return thread_.Queue(header); }
    TWaveResult Reset() override;
    uint32_t Position() override { return thread_.Position(); }

private:
    uint32_t Play(const uint8_t* data, uint32_t bytes);

    std::unique_ptr<TOutputStream> stream_;
    TPcmFormat format_;
    TVolumeCell volume_;
    std::vector<uint8_t> scratch_;
    TDeviceThread thread_;
};
