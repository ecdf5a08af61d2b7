#pragma once
#include <cstdint>

#include "effect_descriptor.h"
#include "effect_target.h"
#include "oscillators.h"

class TProgressToken;

// The delay-line effects on the marked range (true when they ran to the end).

// delay in frames; feedback percent 0 … 100.
bool Echo(TEffectTarget target, uint32_t delayFrames, int feedbackPercent, TProgressToken& progress);
// The sound averaged with a copy read up to maxDelay frames ahead or behind,
// swept by a sine of the frequency (Hz).
bool Flanger(TEffectTarget target, float frequency, uint32_t maxDelay, TProgressToken& progress);
// The sound mixed with two copies at randomly wandering offsets; volume 0 … 100 %.
// The offsets wander as random gives its values.
bool Chorus(TEffectTarget target, float frequency, uint32_t maxDelay, int16_t volume, TProgressToken& progress,
            TProgramRandom& random);
// Each channel gets the other one delayed (ms) and scaled by the gain (0 < gain ≤ 1).
bool EnhanceStereo(TEffectTarget target, uint16_t leftMs, uint16_t rightMs, float gain, TProgressToken& progress);

// The delay-line effects' descriptors, each in the effect's own file.
extern const TEffectDescriptor kEchoEffect, kFlangerEffect, kChorusEffect, kStereoEnhanceEffect;

// The frames the dialogs' delays give at a sampling rate.
// trunc(fs × delay), delay in seconds.
uint32_t EchoFrames(uint32_t rate, float delay);
// delay × fs ÷ 10000 in integers, delay in tenths of a millisecond.
uint32_t FlangerFrames(uint32_t rate, int32_t delay);
// trunc(fs × delay ÷ 1000), delay in milliseconds.
uint32_t ChorusFrames(uint32_t rate, float delay);
