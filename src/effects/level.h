#pragma once
#include <cstdint>

#include "effect_descriptor.h"
#include "effect_target.h"

class TProgressToken;

// The level effects on the marked range of a take or a sound buffer. Each
// returns true when it ran to its end, false when the store could not be
// opened or a halt stopped it.

// percent: 100 leaves the sound unchanged.
bool AdjustVolume(TEffectTarget target, uint16_t percent, TProgressToken& progress);

enum : int16_t { kFadeIn = 0, kFadeOut = 1 };
// linear 0: a ramp linear in decibels from −50 dB, entered linearly from
// silence over its first fifth.
bool Fade(TEffectTarget target, int16_t direction, int16_t linear, TProgressToken& progress);

bool RemoveDcOffset(TEffectTarget target, TProgressToken& progress);

bool Reverse(TEffectTarget target, TProgressToken& progress);

// threshold: a fraction of full scale (0 < t ≤ 1); ratio: how much of the
// level above the threshold remains (0.5, 0.25, 0.125 or 0).
bool Compress(TEffectTarget target, float threshold, float ratio, TProgressToken& progress);

// No sample passes ceilingDb dBFS (≤ 0): the gain goes down ahead of each
// peak, over a few milliseconds, and comes back within about releaseMs.
bool Limit(TEffectTarget target, double ceilingDb, double releaseMs, TProgressToken& progress);

// The level effects' descriptors, each in the effect's own file (the
// limiter's for the command line only).
extern const TEffectDescriptor kVolumeEffect, kFadeEffect, kDcOffsetEffect, kReverseEffect, kCompressEffect,
    kLimiterEffect;

// What the volume dialog's factor hands AdjustVolume: trunc(factor × 100) percent.
uint16_t VolumePercent(float factor);
