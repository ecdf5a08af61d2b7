#pragma once
#include <cstdint>

#include "core/memory_block.h"
#include "effect_descriptor.h"
#include "effect_runner.h"
#include "effect_target.h"

class TProgressToken;
struct TReverbAlgorithm;

// A comb filter whose loop holds a one-pole low-pass: damping 0 leaves the
// loop undamped, up to 32 darkens the tail. Loop gain in 1/2048. Returns the
// low-pass output; a loop of 0 frames returns silence.
class TDampedComb {
public:
    TDampedComb(uint32_t n, int32_t gain, int16_t damping) : ring_(n), gain_(gain), damping_(damping) {}

    int32_t Process(int32_t in) {
        int32_t* ring = ring_.Data();
        if (!ring) return 0;
        const int64_t v = ring[k_];
        lp_ = ClampToInt32((v * (32 - damping_) + int64_t(damping_) * lp_) / 32);
        ring[k_] = ClampToInt32(in + int64_t(lp_) * gain_ / 2048);
        if (++k_ == ring_.Count()) k_ = 0;
        return lp_;
    }

private:
    TLongRing ring_;
    int32_t gain_;
    int32_t damping_;
    uint32_t k_ = 0;
    int32_t lp_ = 0;
};

// A Schroeder all-pass of loop length n, gain in 1/2048. A loop of 0 frames
// passes its input unchanged (the all-pass of no delay).
class TAllPass {
public:
    TAllPass(uint32_t n, int32_t gain) : buffer_(n), gain_(gain) {}

    int32_t Process(int32_t in) {
        int32_t* buffer = buffer_.Data();
        if (!buffer) return in;
        const int32_t y = ClampToInt32(buffer[k_] - int64_t(in) * gain_ / 2048);
        buffer[k_] = ClampToInt32(int64_t(in + double(gain_) * double(float(y)) / 2048.0));
        if (++k_ == buffer_.Count()) k_ = 0;
        return y;
    }

private:
    TLongRing buffer_;
    int32_t gain_;
    uint32_t k_ = 0;  // counter modulo n
};

// Adds the output of the algorithm's network, at the level (a fraction 0 … 1),
// to the selected channels of the marked range. Cycles, decay times and the
// pre-delay in seconds; counts 0 … 10. True when it ran to the end.
bool Reverb(TEffectTarget target, float level, const float combCycles[], const float combTimes[],
            const float allPassCycles[], const float allPassTimes[], float preDelay, int darkness, int combCount,
            int allPassCount, TProgressToken& progress);
bool Reverb(TEffectTarget target, float level, const TReverbAlgorithm& algorithm, TProgressToken& progress);

// The loop gain, in 1/2048, that decays by 60 dB in the decay time; 0 when
// the time is not above 0 (nothing recirculates).
int32_t DecayGain(float cycle, float time);

// The reverb's descriptor.
extern const TEffectDescriptor kReverbEffect;
