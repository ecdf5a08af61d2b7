/*
 * Converts transform bins to magnitudes, decibels and display steps, where more steps mean a
 * quieter level.
 */
#include "spectral/level_mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

float BinMagnitude(const TComplex& bin, uint32_t n) { return float(Abs(bin) / std::sqrt(double(n))); }

float LevelDb(float magnitude) {
    if (magnitude <= 0.0f) return -std::numeric_limits<float>::infinity();
    return float(20.0 * std::log10(double(magnitude)));
}

int32_t DisplaySteps(float magnitude, int32_t scale) {
    // The negated test also sends NaN to the bottom of the scale.
    if (!(magnitude > 0.0f)) return std::max(scale, 0);
    // On a scale of 236, −50 dB gives 40 / 80 · 236 = 118 steps.
    const double steps = -((double(LevelDb(magnitude)) + 10.0) / 80.0) * scale;
    return int32_t(std::clamp(steps, 0.0, double(std::max(scale, 0))));
}
