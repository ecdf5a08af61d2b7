#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/memory_block.h"
#include "core/pcm_format.h"
#include "core/progress_token.h"
#include "core/sample.h"

// Frames of sound in memory, in a take's encoding (whole frames, no header),
// with the range an effect runs over and the channels it may change. The
// effects run on it as on a take, with no store, file or window.
struct TSoundBuffer {
    TPcmFormat format;
    std::vector<uint8_t> bytes;
    uint32_t from = 0, to = 0;
    int selection = 3;
    uint64_t clipped = 0;  // samples limited by the effects so far

    uint32_t Length() const { return uint32_t(bytes.size() / format.blockAlign); }
};

// The effect frame (effect_frame.h) over a sound buffer: progress and halts
// through the token; spans are the buffer itself, reads past its end give 0.
class TBufferFrame {
public:
    TBufferFrame(TSoundBuffer& sound, TProgressToken& progress, std::string text)
        : sound_(sound), progress_(progress), text_(std::move(text)) {}
    TBufferFrame(const TBufferFrame&) = delete;
    TBufferFrame& operator=(const TBufferFrame&) = delete;

    bool Begin() {
        PushProcessing();
        return true;
    }
    bool OpenStore() { return true; }
    void CloseStore() {}
    void PushProcessing() { progress_.Progress(text_, 0, 1, 0, 1, 1, true); }
    void PopProcessing() {}
    void ShowProgress(uint32_t done, uint32_t total, int16_t channel = 0, int16_t channelCount = 1,
                      int16_t channelMask = 1) {
        progress_.Progress(text_, done, total, channel, channelCount, channelMask);
    }
    bool HaltRequested() { return progress_.HaltRequested(); }
    bool MemoryReady() {
        if (!allocations_.Failed()) return true;
        progress_.Error("Cannot allocate memory.");
        return false;
    }
    bool Halted(uint32_t done, uint32_t total, int16_t channel = 0, int16_t channelCount = 1,
                int16_t channelMask = 1) {
        ShowProgress(done, total, channel, channelCount, channelMask);
        return HaltRequested();
    }
    void Error(const std::string& message) { progress_.Error(message); }
    void Finish() {}
    TProgressToken& Progress() { return progress_; }

    uint32_t From() const { return sound_.from; }
    uint32_t To() const { return sound_.to; }
    void SetRange(uint32_t from, uint32_t to) { sound_.from = from, sound_.to = to; }
    void ClampRange() {
        const uint32_t n = Length();
        if (sound_.to > n) sound_.from -= std::min(sound_.from, sound_.to - n), sound_.to = n;
    }
    int ChannelSelection() const { return sound_.selection; }
    const TPcmFormat& Format() const { return sound_.format; }
    uint16_t BlockAlign() const { return sound_.format.blockAlign; }
    uint32_t Length() const { return sound_.Length(); }
    TFrameSpan EditFrames(uint32_t frame, uint32_t count, uint32_t = 0) {
        if (frame >= Length()) return {};
        return {Frame(frame), std::min(count, Length() - frame)};
    }
    TReadFrameSpan ReadFrames(uint32_t frame, uint32_t count) {
        if (frame >= Length()) return {};
        return {Frame(frame), std::min(count, Length() - frame)};
    }
    int16_t ReadSample(uint32_t frame, int channel) {
        if (frame >= Length()) return 0;
        return TSample::ReadImageSample(sound_.format, sound_.bytes.data(), frame, channel);
    }
    void WriteSample(uint32_t frame, int channel, int16_t value) {
        if (frame < Length()) TSample::WriteImageSample(sound_.format, sound_.bytes.data(), frame, channel, value);
    }
    void WriteClampedSample(uint32_t frame, int channel, int64_t value) {
        uint32_t clipped = 0;
        WriteSample(frame, channel, TSample::ClampCounting(value, clipped));
        sound_.clipped += clipped;
    }
    void AddClippedSamples(uint64_t clipped) { sound_.clipped += clipped; }
    int16_t ReadSampleInterpolated(uint64_t position, int channel, uint32_t divisor) {
        const uint64_t n = position / divisor;
        const int32_t r = int32_t(position % divisor);
        if (n >= Length()) return 0;
        const int32_t s0 = ReadSample(uint32_t(n), channel);
        const int32_t s1 = n + 1 < Length() ? ReadSample(uint32_t(n + 1), channel) : 0;
        return int16_t((s0 * (int32_t(divisor) - r) + s1 * r) / int32_t(divisor));
    }
    bool CanHoldFrames(uint64_t frames) const { return frames * sound_.format.blockAlign <= UINT32_MAX; }
    // As a take's edits: with one channel of two selected only that channel
    // moves (the other gets silence at the end); otherwise whole frames, the
    // gap keeping what lay there.
    bool InsertFrames(uint32_t at, uint32_t count);
    bool DeleteFrames(uint32_t a, uint32_t b);

private:
    uint8_t* Frame(uint32_t frame) { return sound_.bytes.data() + size_t(frame) * sound_.format.blockAlign; }
    bool SingleChannel() const { return sound_.format.channels == 2 && sound_.selection != 3; }

    TSoundBuffer& sound_;
    TProgressToken& progress_;
    std::string text_;
    TAllocationCheck allocations_;
};
