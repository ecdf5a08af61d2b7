#include "quantizer.h"

#include <cmath>

double TQuantizer::Uniform() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return double(state_ >> 11) * 0x1.0p-53;
}

double TQuantizer::Step(double value, double low, double high) {
    if (std::isnan(value)) return 0.0;
    // The difference of two uniform values is triangular on (−1, 1). A value
    // the output holds exactly has no rounding error to hide: it stays.
    if (dither_ && value != std::floor(value)) value += Uniform() - Uniform();
    const double rounded = std::floor(value + 0.5);
    return rounded < low ? low : rounded > high ? high : rounded;
}
