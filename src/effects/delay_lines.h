#pragma once
#include <algorithm>
#include <cstdint>

#include "core/memory_block.h"
#include "effect_runner.h"

// Delay lines over a ring of n 32-bit values, all 0 at first; gains in
// 1/1024. A line of 0 elements keeps no history and returns at once what it
// would have stored.

// Echo: the line recirculates its output scaled by the gain.
class TFeedbackDelay {
public:
    TFeedbackDelay(uint32_t n, int32_t gain) : ring_(n), gain_(gain) {}

    // The line's content from n calls earlier.
    int32_t Process(int32_t in) {
        int32_t* ring = ring_.Data();
        if (!ring) return in;
        const int32_t out = ring[k_];
        ring[k_] = ClampToInt32(in + int64_t(out) * gain_ / 1024);
        if (++k_ == ring_.Count()) k_ = 0;
        return out;
    }

private:
    TLongRing ring_;
    int32_t gain_;
    uint32_t k_ = 0;  // write counter modulo n
};

// Stereo enhancement and the reverb's pre-delay: the input of n calls earlier,
// scaled by the gain.
class TScaledDelay {
public:
    TScaledDelay(uint32_t n, int32_t gain) : ring_(n), gain_(gain) {}

    int32_t Process(int32_t in) {
        const int32_t scaled = ClampToInt32(int64_t(in) * gain_ / 1024);
        int32_t* ring = ring_.Data();
        if (!ring) return scaled;
        const int32_t out = ring[k_];
        ring[k_] = scaled;
        if (++k_ == ring_.Count()) k_ = 0;
        return out;
    }

private:
    TLongRing ring_;
    int32_t gain_;
    uint32_t k_ = 0;
};

// The element count a delay line of the given frames needs over a range: one
// longer than the range never returns anything but silence within it, so a
// line of range length + 1 behaves the same.
inline uint32_t LineLength(uint64_t frames, uint32_t rangeLength) {
    return uint32_t(std::min<uint64_t>(frames, uint64_t(rangeLength) + 1));
}
