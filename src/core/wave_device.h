#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "pcm_format.h"

// The wave device services that recording, playback, playlists and the
// device settings go through. The core sees devices only through these
// interfaces; the back-ends (real devices and virtual ones) live outside it
// and are handed in by their owner.

// 0 is success; any other result means the operation did not happen.
using TWaveResult = uint32_t;
enum : TWaveResult {
    kWaveOk = 0,
    kWaveErrorUnspecified = 1,
    kWaveErrorBadDevice = 2,
    kWaveErrorInvalidHandle = 5,
    kWaveErrorNoMemory = 7,
    kWaveErrorBadFormat = 32,
    kWaveErrorStillPlaying = 33,
    kWaveErrorUnprepared = 34,
};

// The text for a result, at most 200 characters.
std::string WaveErrorText(TWaveResult result);

// Header flags.
enum : uint32_t { kWaveHeaderDone = 1, kWaveHeaderPrepared = 2, kWaveHeaderQueued = 0x10 };

// Describes one buffer handed to a device. The device owns the header and the
// data from queueing until the buffer comes back done; the owner reads
// bytesRecorded and flags only after the done notification (or after Reset).
struct TWaveBufferHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;   // bytes to record into or to play
    uint32_t bytesRecorded = 0;  // input: bytes filled when the buffer came back
    uint32_t flags = 0;
};

// The two notifications of the classic device API.
enum class TWaveMessage : uint16_t { InputData = 0x3C0, OutputDone = 0x3BD };

// One finished buffer. transfer is the tag given when the device was opened,
// so the owner can tell a late notification of an earlier transfer from its
// current one.
struct TWaveNotification {
    TWaveMessage message;
    uint32_t transfer;
};

// Where a device reports finished buffers, in the order they were queued.
// Called on the device's own thread (and inside Reset on the caller's);
// the implementation hands the notification to the owner's thread.
class TWaveNotifySink {
public:
    virtual ~TWaveNotifySink() = default;
    virtual void PostWaveNotification(const TWaveNotification& notification) = 0;
};

// An open input device. Destroying it closes it; queued buffers are then
// dropped without a notification, so owners reset first.
class TWaveInDevice {
public:
    virtual ~TWaveInDevice() = default;
    TWaveResult PrepareHeader(TWaveBufferHeader& header);
    TWaveResult UnprepareHeader(TWaveBufferHeader& header);
    // Queues a prepared buffer; it comes back filled as one InputData notification.
    virtual TWaveResult AddBuffer(TWaveBufferHeader& header) = 0;
    virtual TWaveResult Start() = 0;
    // Stops recording; every queued buffer comes back done at once, the partly
    // filled one with the bytes recorded in it. Returns when they are back.
    virtual TWaveResult Reset() = 0;
    // Bytes recorded since the device was opened.
    virtual uint32_t Position() = 0;
};

// An open output device; playback starts with the first buffer written.
class TWaveOutDevice {
public:
    virtual ~TWaveOutDevice() = default;
    TWaveResult PrepareHeader(TWaveBufferHeader& header);
    TWaveResult UnprepareHeader(TWaveBufferHeader& header);
    // Plays a prepared buffer after those written before it; it comes back as
    // one OutputDone notification.
    virtual TWaveResult Write(TWaveBufferHeader& header) = 0;
    // Stops playback; every queued buffer comes back done at once.
    virtual TWaveResult Reset() = 0;
    // Bytes played since the device was opened.
    virtual uint32_t Position() = 0;
};

// Packs and unpacks an output volume: low word left, high word right, 0 … 65535 each.
constexpr uint32_t kWaveFullVolume = 0xFFFFFFFFu;
inline uint16_t LeftVolume(uint32_t volume) { return uint16_t(volume); }
inline uint16_t RightVolume(uint32_t volume) { return uint16_t(volume >> 16); }
inline uint32_t MakeVolume(uint16_t left, uint16_t right) { return uint32_t(left) | (uint32_t(right) << 16); }

// The installed device back-end: devices numbered 0 … count − 1 per direction.
class TWaveDeviceServices {
public:
    virtual ~TWaveDeviceServices() = default;
    virtual int InputDeviceCount() = 0;
    virtual int OutputDeviceCount() = 0;
    // The product name shown in device lists; empty for a number out of range.
    virtual std::string InputDeviceName(int device) = 0;
    virtual std::string OutputDeviceName(int device) = 0;
    // kWaveOk and an open device, or the reason the device cannot take the
    // format now. Notifications carry transfer.
    virtual TWaveResult OpenInput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                                  std::unique_ptr<TWaveInDevice>& opened) = 0;
    virtual TWaveResult OpenOutput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                                   std::unique_ptr<TWaveOutDevice>& opened) = 0;
    // The volume of an output device, kept across opens; an open device
    // follows a change at once.
    virtual TWaveResult GetOutputVolume(int device, uint32_t& volume) = 0;
    virtual TWaveResult SetOutputVolume(int device, uint32_t volume) = 0;
};

// A machine without devices.
class TNoWaveDevices : public TWaveDeviceServices {
public:
    int InputDeviceCount() override { return 0; }
    int OutputDeviceCount() override { return 0; }
    std::string InputDeviceName(int) override { return {}; }
    std::string OutputDeviceName(int) override { return {}; }
    TWaveResult OpenInput(int, const TPcmFormat&, TWaveNotifySink&, uint32_t,
                          std::unique_ptr<TWaveInDevice>&) override {
        return kWaveErrorBadDevice;
    }
    TWaveResult OpenOutput(int, const TPcmFormat&, TWaveNotifySink&, uint32_t,
                           std::unique_ptr<TWaveOutDevice>&) override {
        return kWaveErrorBadDevice;
    }
    TWaveResult GetOutputVolume(int, uint32_t&) override { return kWaveErrorBadDevice; }
    TWaveResult SetOutputVolume(int, uint32_t) override { return kWaveErrorBadDevice; }
};

