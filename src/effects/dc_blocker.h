#pragma once
#include <cstdint>

#include "core/memory_block.h"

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
    // first on, samples of type S, kChannels to a frame, limited (and
    // counted in clipped): the running sums first, one addition each in a
    // chain, then the outputs in vector operations.
    template <class S, int kChannels>
    void ProcessSpan(uint8_t* first, uint32_t frames, uint32_t& clipped);

private:
    TLongRing ring_;
    uint32_t n_ = 0;  // position of the oldest input, modulo kLength
    int32_t sum_ = 0;
};
