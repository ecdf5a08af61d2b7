#pragma once
#include <cstdint>

#include "effect_descriptor.h"

class TSample;
class TProgressToken;

struct THumRemoval {
    double frequency = 50;  // the mains frequency, Hz
    uint32_t harmonics = 5; // multiples of it notched above it, 1 … 10
    double q = 30;          // each notch's centre frequency over its width
};

// Notches the mains frequency and its harmonics out of the take's marked
// range and selected channels with zero phase shift: the notch cascade runs
// forwards and backwards over each block, starting in the sound around it
// (or, at the take's start, backwards first), so that no filter rings
// inside the range; 10 ms cross-fades join the range to the sound beyond it.
bool RemoveHum(TSample& take, const THumRemoval& settings, TProgressToken& progress);

extern const TEffectDescriptor kHumRemovalEffect;
