#pragma once
#include <cstdint>
#include <string>

#include "effect_descriptor.h"
#include "effect_target.h"

class TMessages;
class TProgressToken;

// Each selected sample x of the marked range becomes trunc(x × factor),
// clamped; the progress shows text. False when the store cannot be opened
// or a halt stopped it.
bool ApplyGain(TEffectTarget target, double factor, const char* text, TProgressToken& progress);

// The factor that brings a peak (0 … 32768, the largest |sample|) to
// targetDb dBFS, so that no sample is clamped (a positive sample cannot go
// above 32767); 0 for a silent range.
double PeakGain(int32_t peak, double targetDb);
// The factor that brings an integrated loudness to targetLufs; 0 when the
// loudness could not be measured (−infinity).
double LoudnessGain(double loudness, double targetLufs);

// The operation of ApplyGain with the factor and text.
TEffectOperation GainOperation(double factor, const char* text);
// False: a gain that cannot be had, message reported, or given to the command
// line in error when it is not null.
bool RefuseGain(TMessages& messages, const char* message, std::string* error);

// "Normalize": the peak of the marked range to a chosen dBFS.
// "Normalize Loudness": its integrated loudness (EBU R128) to a chosen LUFS
// (loudness_gain.cpp).
extern const TEffectDescriptor kNormalizeEffect, kLoudnessEffect;

// The loudness targets the dialog offers: EBU R128 broadcast, and the two
// levels the streaming services use.
constexpr double kLoudnessTargets[] = {-23.0, -16.0, -14.0};
