#pragma once
#include <cstdint>

class TClampMap;

// The conversions between a take's 16-bit samples and a plug-in's floats
// (full scale ±1).

// Channel c of n frames of channels (1 or 2) samples each, as floats.
void SamplesToFloats(const int16_t* samples, int channels, int c, uint32_t n, float* out);

// n frames of one output of a plug-in (the mean of a and b when b is not
// null) into every stride-th (1 or 2) sample of out: truncated toward zero,
// then clamped to the 16-bit range, NaN giving 0. The clamped samples are
// marked in clamps, at first + f × stride for frame f.
void FloatsToSamples(const float* a, const float* b, uint32_t n, int16_t* out, uint32_t stride, uint64_t first,
                     TClampMap& clamps);
