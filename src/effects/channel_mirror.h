#pragma once
#include <bit>
#include <cstdint>

#include "core/memory_block.h"
#include "core/pcm_format.h"

// One channel of an effect frame's sound in memory around a loop that walks forwards through
// it, so that reads at wandering offsets cost no store access: the samples
// as the take holds them, the loop's own writes included, from `behind`
// frames before the loop's frame to `ahead` frames after it (0 past the
// take's end). Each frame reads one sample ahead from the take; the ring's
// allocation reports through the effect frame's MemoryReady.
template <class TFrame>
class TChannelMirror {
public:
    TChannelMirror(TFrame& take, int channel, uint32_t behind, uint32_t ahead)
        : take_(take), channel_(channel), bytes1_(take.Format().BytesPerSample() == 1), behind_(behind), ahead_(ahead) {
        const uint64_t span = uint64_t(behind) + ahead + 2;
        if (span <= (uint64_t(1) << 31) && ring_.Allocate(uint32_t(std::bit_ceil(span))))
            mask_ = ring_.Count() - 1;
    }

    // The loop begins at frame p: the ring holds [p - behind, p + ahead].
    void Start(uint32_t p) {
        const uint32_t first = p > behind_ ? p - behind_ : 0;
        for (uint64_t n = first; n <= uint64_t(p) + ahead_; ++n) Fetch(n);
    }
    // Frame p is done: frame p + 1 + ahead comes in.
    void Advance(uint32_t p) { Fetch(uint64_t(p) + 1 + ahead_); }
    // The same where the caller read that frame's sample (0 past the take's end).
    void Advance(uint32_t p, int16_t next) { ring_.Data()[(uint64_t(p) + 1 + ahead_) & mask_] = next; }
    uint32_t Ahead() const { return ahead_; }

    int32_t At(uint64_t n) const { return ring_.Data()[n & mask_]; }
    // What the loop wrote to frame n (within the ring's reach), as the take
    // reads it back: 8-bit samples keep their high byte only.
    void Written(uint32_t n, int16_t value) {
        if (bytes1_) {
            uint8_t byte;
            EncodeSample<1>(&byte, value);
            value = DecodeSample<1>(&byte);
        }
        ring_.Data()[n & mask_] = value;
    }

private:
    void Fetch(uint64_t n) {
        ring_.Data()[n & mask_] = n < take_.Length() ? take_.ReadSample(uint32_t(n), channel_) : int16_t(0);
    }

    TFrame& take_;
    int channel_;
    bool bytes1_;
    uint32_t behind_, ahead_;
    TBlock<int16_t> ring_;
    uint64_t mask_ = 0;
};

// The value r sixteenths of the way from s0 to s1.
inline int32_t Between16(int32_t s0, int32_t s1, int32_t r) { return (s0 * (16 - r) + s1 * r) / 16; }

// TSample::ReadSampleInterpolated with the divisor 16 over sampleAt(n), the
// samples of one channel (0 past the take's end).
template <class TSampleAt>
inline int32_t Interpolated16(const TSampleAt& sampleAt, uint64_t position) {
    const uint64_t n = position >> 4;
    return Between16(sampleAt(n), sampleAt(n + 1), int32_t(position & 15));
}
