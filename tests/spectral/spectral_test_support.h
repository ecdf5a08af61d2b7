#pragma once
#include <cstdint>
#include <vector>

#include "core/pcm_format.h"

// n frames of a sine per channel: amplitude × sin(2π · cycles · f / period),
// truncated toward zero; a channel whose cycles is 0 is silent.
std::vector<int16_t> SineSamples(uint32_t frames, uint32_t period, const std::vector<double>& cycles,
                                 double amplitude = 32767.0);
// The level in dB of the strongest of the given magnitudes, and where it is.
struct TPeak {
    uint32_t index = 0;
    double levelDb = -1e9;
};
TPeak PeakOf(const std::vector<float>& magnitudes, uint32_t from, uint32_t to);
