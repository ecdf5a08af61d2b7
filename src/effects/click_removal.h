#pragma once
#include <cstdint>

#include "effect_descriptor.h"

class TSample;
class TProgressToken;

struct TClickRemoval {
    double threshold = 10;  // how many times the local level a second difference must reach, 2 … 1000
    double widthMs = 2;     // the widest click repaired, 0.05 … 2 ms
};

// Finds the clicks in the take's marked range and selected channels, each
// channel alone: runs of samples whose second difference exceeds threshold
// times the median of its magnitude over 20 ms around them, no wider than
// widthMs, and replaces each run by the least-squares autoregressive
// interpolation from the sound on both sides. repaired counts the clicks.
bool RemoveClicks(TSample& take, const TClickRemoval& settings, TProgressToken& progress, uint32_t& repaired);

extern const TEffectDescriptor kClickRemovalEffect;
