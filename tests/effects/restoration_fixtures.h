#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

// Sound made for the restoration tests, as doubles in 16-bit sample units.
namespace restoration {

inline constexpr uint32_t kRate = 44100;

// Pink noise of the given RMS level (dBFS), by the three-pole filter over
// uniform white noise of a fixed seed.
inline std::vector<double> PinkNoise(uint32_t frames, double rmsDb, uint32_t seed = 7) {
    std::mt19937 random(seed);
    std::vector<double> out(frames);
    double b0 = 0, b1 = 0, b2 = 0, power = 0;
    for (double& v : out) {
        const double w = double(random()) / 4294967296.0 * 2 - 1;
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        v = b0 + b1 + b2 + w * 0.1848;
        power += v * v;
    }
    const double scale = 32767 * std::pow(10.0, rmsDb / 20) / std::sqrt(power / frames);
    for (double& v : out) v *= scale;
    return out;
}

// A sine of peak amplitude (16-bit units) and frequency over frames [from, to).
inline void AddSine(std::vector<double>& x, double amplitude, double hz, uint32_t from, uint32_t to,
                    double phase = 0) {
    for (uint32_t i = from; i < to && i < x.size(); ++i)
        x[i] += amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate + phase);
}

inline std::vector<int16_t> Rounded(const std::vector<double>& x) {
    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) out[i] = int16_t(std::lround(std::clamp(x[i], -32768.0, 32767.0)));
    return out;
}

inline double RmsDb(const std::vector<int16_t>& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return 10 * std::log10(sum / double(to - from) / (32767.0 * 32767.0));
}

// The amplitude (dBFS) of the component at hz over [from, to), which holds
// a whole number of its periods.
inline double ToneDb(const std::vector<int16_t>& x, double hz, size_t from, size_t to) {
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
        const double w = 2 * std::numbers::pi * hz * double(i) / kRate;
        re += x[i] * std::cos(w);
        im += x[i] * std::sin(w);
    }
    return 20 * std::log10(2 * std::hypot(re, im) / double(to - from) / 32767.0);
}

}  // namespace restoration
