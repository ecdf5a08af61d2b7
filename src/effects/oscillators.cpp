#include "oscillators.h"

#include <cmath>
#include <numbers>

TSineOscillator::TSineOscillator(float frequency, int32_t rate, int16_t amplitude, bool cosineOutput)
    : amplitude_(amplitude), cosine_(cosineOutput) {
    const double step = 2 * std::numbers::pi * frequency / rate;
    S_ = int32_t(std::ceil(std::sin(step) * 32767));
    C_ = int32_t(std::ceil(std::cos(step) * 32767));
}

void TSineOscillator::Renormalise() {
    const double radius = std::hypot(double(s_), double(c_));
    if (radius == 0) {
        c_ = 32767;
        return;
    }
    s_ = int32_t(s_ * 32767 / radius);
    c_ = int32_t(c_ * 32767 / radius);
}

TRandomLfo::TRandomLfo(TProgramRandom& random, float frequency, int32_t rate) : random_(&random) {
    const double half = std::trunc(rate / (2.0 * frequency));
    half_ = !(half >= 1) ? 1 : half > INT32_MAX ? INT32_MAX : int32_t(half);
    value_ = int16_t(random.Next());
    StartSegment(int16_t(random.Next() - value_));
}
