#pragma once
#include <cstdint>

#include "core/memory_block.h"
#include "effect_descriptor.h"

class TSample;
class TStatusLine;

// The level effects on the marked range of a take. Each returns true when it
// ran to its end, false when the store could not be opened or a halt stopped it.

// percent: 100 leaves the sound unchanged.
bool AdjustVolume(TSample& take, uint16_t percent, TStatusLine* status);

enum : int16_t { kFadeIn = 0, kFadeOut = 1 };
// linear 0: a ramp linear in decibels from −50 dB, entered linearly from
// silence over its first fifth.
bool Fade(TSample& take, int16_t direction, int16_t linear, TStatusLine* status);

bool RemoveDcOffset(TSample& take, TStatusLine* status);

bool Reverse(TSample& take, TStatusLine* status);

// threshold: a fraction of full scale (0 < t ≤ 1); ratio: how much of the
// level above the threshold remains (0.5, 0.25, 0.125 or 0).
bool Compress(TSample& take, float threshold, float ratio, TStatusLine* status);

// The level effects' descriptors.
extern const TEffectDescriptor kVolumeEffect, kFadeEffect, kDcOffsetEffect, kReverseEffect, kCompressEffect;

// What the volume dialog's factor hands AdjustVolume: trunc(factor × 100) percent.
uint16_t VolumePercent(float factor);

// Subtracts the running mean of the current and the 999 earlier inputs
// (zeros before the first one).
class TDcBlocker {
public:
    static constexpr uint32_t kLength = 1000;

    TDcBlocker() : ring_(kLength) {}

    int32_t Process(int32_t x) {
        int32_t* ring = ring_.Data();
        if (!ring) return x;
        sum_ -= ring[n_];
        ring[n_] = x;
        sum_ += x;
        if (++n_ == kLength) n_ = 0;
        return x - sum_ / int32_t(kLength);
    }
    // Process over frames (≤ kPumpFrames) of one channel in place, from
    // first on, kBytes × kChannels bytes a frame, limited (and counted in
    // clipped) to 16 bits: the running sums first, one addition each in a
    // chain, then the outputs in vector operations.
    template <int kBytes, int kChannels>
    void ProcessSpan(uint8_t* first, uint32_t frames, uint32_t& clipped);

private:
    TLongRing ring_;
    uint32_t n_ = 0;  // position of the oldest input, modulo kLength
    int32_t sum_ = 0;
};
