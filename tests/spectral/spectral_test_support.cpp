/*
 * Makes interleaved sine samples for the spectral tests and finds the strongest value in a range
 * of magnitudes.
 */
#include "spectral_test_support.h"

#include <cmath>
#include <numbers>

std::vector<int16_t> SineSamples(uint32_t frames, uint32_t period, const std::vector<double>& cycles,
                                 double amplitude) {
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * cycles.size());
    // Frames are the outer loop, so the channels of one frame lie side by side.
    for (uint32_t f = 0; f < frames; ++f)
        for (double c : cycles)
            samples.push_back(int16_t(amplitude * std::sin(2.0 * std::numbers::pi * c * f / period)));
    return samples;
}

TPeak PeakOf(const std::vector<float>& magnitudes, uint32_t from, uint32_t to) {
    TPeak peak;
    for (uint32_t k = from; k < to; ++k) {
        // Silence gets the level a new TPeak starts with, so an all-silent range returns index 0;
        // among equal levels the first wins.
        const double db = magnitudes[k] > 0 ? 20.0 * std::log10(magnitudes[k]) : -1e9;
        if (db > peak.levelDb) peak = {k, db};
    }
    return peak;
}
