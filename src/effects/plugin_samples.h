#pragma once
#include <cstdint>

class TClampMap;

// The conversions between a take's 16-bit samples and a plug-in's floats
// (full scale ±1).

// Channel c of n frames of channels (1 or 2) samples each, as floats.
void SamplesToFloats(const int16_t* samples, int channels, int c, uint32_t n, float* out);

// One selected channel's output of a plug-in: buffer a, or the mean of a
// and b when b is not null.
struct TOutputLane {
    const float* a = nullptr;
    const float* b = nullptr;
};

// n frames of count (1 or 2) lanes, alike (all means or none), interleaved
// into out: truncated toward zero, then clamped to the 16-bit range, NaN
// giving 0. The clamped samples are marked in clamps, at first + f × count
// + k for frame f of lane k.
void FloatsToSamples(const TOutputLane* lanes, uint32_t count, uint32_t n, int16_t* out, uint64_t first,
                     TClampMap& clamps);
