/*
 * Couples a back-end stream to a device thread, which moves queued buffers through the stream one
 * chunk at a time by calling back into the device. Recording reads straight into the chunk;
 * playback passes through the volume step first. Start and Reset act on both the thread and the
 * stream.
 */
#include "queued_devices.h"

#include <algorithm>
#include <cstring>

#include "software_volume.h"

// At 44100 Hz with 4-byte frames this is 441 frames, 1764 bytes. The minimums keep a chunk from
// being empty when the rate is below 100 Hz or blockAlign is 0.
uint32_t DeviceChunkBytes(const TPcmFormat& format) {
    const uint32_t frames = std::max<uint32_t>(1, format.samplesPerSec / 100);
    return frames * std::max<uint32_t>(1, format.blockAlign);
}

TQueuedInDevice::TQueuedInDevice(std::unique_ptr<TInputStream> stream, const TPcmFormat& format,
                                 TWaveNotifySink& sink, uint32_t transfer)
    : stream_(std::move(stream)),
      thread_(sink, {TWaveMessage::InputData, transfer}, DeviceChunkBytes(format),
              [this](uint8_t* data, uint32_t bytes) { return stream_->Read(data, bytes); }, false) {}

TWaveResult TQueuedInDevice::Start() {
    // The stream starts first, so a failure leaves the thread not running.
    if (!stream_->Start()) return kWaveErrorUnspecified;
    thread_.SetRunning(true);
    return kWaveOk;
}

TWaveResult TQueuedInDevice::Reset() {
    thread_.Reset(true);
    stream_->Stop();
    return kWaveOk;
}

TQueuedOutDevice::TQueuedOutDevice(std::unique_ptr<TOutputStream> stream, const TPcmFormat& format,
                                   TWaveNotifySink& sink, uint32_t transfer, TVolumeCell volume)
    : stream_(std::move(stream)),
      format_(format),
      volume_(std::move(volume)),
      scratch_(DeviceChunkBytes(format)),
      thread_(sink, {TWaveMessage::OutputDone, transfer}, DeviceChunkBytes(format),
              [this](uint8_t* data, uint32_t bytes) { return Play(data, bytes); }, true) {}

uint32_t TQueuedOutDevice::Play(const uint8_t* data, uint32_t bytes) {
    const uint32_t volume = volume_->load(std::memory_order_relaxed);
    if (volume == kWaveFullVolume) return stream_->Write(data, bytes);
    // The queued data is const, so scaling works on a copy; scratch_ holds exactly one chunk, the
    // size given to the thread.
    std::memcpy(scratch_.data(), data, bytes);
    ApplyVolume(format_, volume, scratch_.data(), bytes);
    return stream_->Write(scratch_.data(), bytes);
}

TWaveResult TQueuedOutDevice::Reset() {
    thread_.Reset(false);
    stream_->Discard();
    return kWaveOk;
}
