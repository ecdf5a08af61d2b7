#include "biquad.h"

#include <numbers>

std::complex<double> TBiquad::Response(std::complex<double> u1, std::complex<double> u2) const {
    const std::complex<double> denominator = 1.0 + b1_ * u1 + b2_ * u2;
    if (denominator == 0.0) return 0;
    return (a0_ + a1_ * u1 + a2_ * u2) / denominator;
}

void TBiquad::SetCoefficients(double a0, double a1, double a2, double b1, double b2) {
    a0_ = float(a0);
    a1_ = float(a1);
    a2_ = float(a2);
    b1_ = float(b1);
    b2_ = float(b2);
}

TBandPass::TBandPass(int32_t rate, int32_t centre, float quality) : TBiquad(rate) {
    double fc = centre == 0 ? 1 : centre;
    double bw = float(fc / quality);
    const int32_t nyquist = rate / 2;
    if (nyquist < bw) bw = nyquist;
    if (nyquist < fc) fc = nyquist;
    if (!(bw > 0) || rate <= 0) return;  // no band: every coefficient 0
    const double c = 1 / std::tan(std::numbers::pi * bw / rate);
    const double d = 2 * std::cos(2 * std::numbers::pi * fc / rate);
    const double a0 = 1 / (c + 1);
    SetCoefficients(a0, 0, -a0, a0 * (-c * d), a0 * (c - 1));
}

TLowPass::TLowPass(int32_t rate, int32_t cutoff) : TBiquad(rate) {
    if (cutoff <= 0 || rate <= 0) return;  // every coefficient 0: silence
    if (cutoff >= rate / 2.0) {
        passAll_ = true;
        a0_ = 1;
        return;
    }
    const double c = 1 / std::tan(std::numbers::pi * cutoff / rate);
    const double a0 = 1 / (c * c + std::numbers::sqrt2 * c + 1);
    SetCoefficients(a0, 2 * a0, a0, 2 * (1 - c * c) * a0, (c * c - std::numbers::sqrt2 * c + 1) * a0);
}
