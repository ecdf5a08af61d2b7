/*
 * Fills weight arrays for six window shapes and applies them to complex data by multiplying or
 * dividing. Both functions work in place on arrays the caller has locked, and return false without
 * changing anything when a check fails. Dividing by the same weights undoes a multiplication,
 * apart from rounding and zero weights.
 */
#include "spectral/window_function.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool MakeWindow(TFloatArray& window, uint32_t n, int16_t type) {
    if (type < kWindowHamming || type > kWindowSquaredHann) return false;
    if (n < 2 || !window.Locked() || window.Count() < n) return false;
    float* w = window.Data();
    // Dividing by n − 1 puts the last index on a full turn, which makes the window symmetric: a
    // Hann window of 5 weights is 0, 0.5, 1, 0.5, 0.
    const float r = float(2.0 * std::numbers::pi / double(n - 1));
    const float d = float(2.0 / double(n - 1));
    if (type == kWindowTriangular) {
        // With n = 8 the middle pair w[3] and w[4] gets 6/7.
        for (uint32_t j = 0; j < n / 2; ++j) w[j] = w[n - 1 - j] = float(j) * d;
        return true;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const double c1 = std::cos(double(i) * r);
        switch (type) {
        case kWindowHamming:
            w[i] = float(0.54 - 0.46 * c1);
            break;
        case kWindowHann:
            w[i] = float(0.5 - 0.5 * c1);
            break;
        case kWindowBlackman:
            w[i] = float(0.42 - 0.5 * c1 + 0.08 * std::cos(2.0 * i * r));
            break;
        case kWindowBlackmanHarris:
            w[i] = float(0.35875 - 0.48829 * c1 + 0.14128 * std::cos(2.0 * i * r) -
                         0.01168 * std::cos(3.0 * i * r));
            break;
        case kWindowSquaredHann:
            w[i] = float(std::pow(0.5 - 0.5 * c1, 2.0));
            break;
        }
    }
    return true;
}

bool ApplyWindow(TComplexArray& data, const TFloatArray& window, bool divide) {
    if (!data.Locked() || !window.Locked()) return false;
    TComplex* x = data.Data();
    const float* w = window.Data();
    const uint32_t n = std::min(data.Count(), window.Count());
    for (uint32_t i = 0; i < n; ++i) {
        if (!divide) {
            x[i] *= w[i];
        } else if (w[i] != 0.0f) {
            x[i] = x[i] / w[i];
        }
    }
    return true;
}
