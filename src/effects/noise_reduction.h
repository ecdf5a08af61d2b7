#pragma once
#include <cstdint>

#include "effect_descriptor.h"
#include "noise_profile.h"

class TSample;
class TProgressToken;

struct TNoiseReduction {
    double reductionDb = 12;   // 0 … 48: how far noise-only bins are lowered
    double sensitivityDb = 6;  // 0 … 24: how far above the profile a bin begins to pass
    uint32_t smoothingBands = 3;  // 0 … 24 bins each side that a bin's level is averaged with
    double attackMs = 20;      // how fast a bin opens when its level rises
    double releaseMs = 100;    // how fast it closes again
};

// Lowers the noise of the profile in the take's marked range and selected
// channels: short-time spectra (Hann frames of NoiseFrameSize, 3/4 overlap,
// overlap-add), a gain per bin from its level against the profile, averaged
// across neighbouring bins and followed in time, one gain curve for all the
// channels; the range's first and last hop cross-fade from and to the sound
// as it was. The profile must have the take's rate; false, reported, when it
// has not or the effect was halted.
bool ReduceNoise(TSample& take, const TNoiseProfile& profile, const TNoiseReduction& settings,
                 TProgressToken& progress);

extern const TEffectDescriptor kNoiseReductionEffect;
