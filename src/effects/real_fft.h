#pragma once
#include <complex>
#include <cstdint>
#include <vector>

// The discrete Fourier transform of n real samples (n a power of two, at
// least 4) through one complex transform of n/2 points. Forward gives the
// n/2 + 1 bins 0 … n/2 unscaled; Inverse takes them back, scaled by 1/n, so
// Inverse(Forward(x)) is x up to rounding.
class TRealFft {
public:
    explicit TRealFft(uint32_t n);

    uint32_t Size() const { return n_; }
    uint32_t Bins() const { return half_ + 1; }

    void Forward(const float* in, std::complex<float>* out);
    void Inverse(const std::complex<float>* in, float* out);

private:
    void Transform(std::complex<float>* data, bool inverse) const;

    uint32_t n_, half_;
    std::vector<uint32_t> reversed_;             // bit-reversed index of each of the half points
    std::vector<std::complex<float>> twiddles_;  // each stage's factors in a row
    std::vector<std::complex<float>> split_;     // e^(−2πik/n), k ≤ half
    std::vector<std::complex<float>> work_;
};
