#pragma once
#include <cstdint>
#include <string>

#include "effect_descriptor.h"
#include "effect_target.h"

class TProgressToken;
class TSample;

// The pitch ratio of a transposition: interval 0 … 12 semitones ("Prime" …
// "Octave"), fine tune −50 … 50 (a whole semitone each way), up or down.
float TransposeRatio(int interval, int fineTune, bool up);

// Reads the marked range at ratio times the normal speed by linear
// interpolation; the range becomes trunc(len ÷ ratio) frames long, and unless
// keepLength is set the take shrinks or grows with it. lowPass removes what
// would fold over (ratio > 1) or what the slowed sound cannot hold (ratio < 1).
// True when it ran to the end.
bool Resample(TEffectTarget target, float ratio, bool lowPass, bool keepLength, TProgressToken& progress,
              const std::string& text);

// Stretches the marked range to trunc(len × factor) frames by overlap-adding
// windowed blocks, keeping the pitch. With keepLength and a factor above 1 the
// take's length stays and the stretched sound runs on over the frames behind
// the range (Resample has left them for it). A range shorter than two blocks,
// or a factor of 1, is left alone. True when it ran to the end.
bool TimeStretch(TEffectTarget target, float factor, bool keepLength, TProgressToken& progress);

// The block length of the time stretch at a sampling rate (1600 frames at 44100 Hz).
uint32_t StretchBlockLength(uint32_t rate);

// Why TimeStretch would leave the marked range alone, or empty when it
// changes it (a factor of 1 changes nothing and needs no reason).
std::string StretchIdleReason(const TSample& take, double factor);

// The descriptors of transpose and time stretch, each in the effect's own file.
extern const TEffectDescriptor kTransposeEffect, kTimeStretchEffect;
