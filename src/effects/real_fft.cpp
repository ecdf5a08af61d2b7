#include "real_fft.h"

#include <cmath>
#include <numbers>
#include <utility>

TRealFft::TRealFft(uint32_t n)
    : n_(n), half_(n / 2), reversed_(half_), twiddles_(half_ / 2), split_(half_ + 1), work_(half_) {
    uint32_t bits = 0;
    while ((1u << bits) < half_) ++bits;
    for (uint32_t i = 0; i < half_; ++i) {
        uint32_t r = 0;
        for (uint32_t b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
        reversed_[i] = r;
    }
    for (uint32_t k = 0; k < half_ / 2; ++k)
        twiddles_[k] = std::polar(1.0, -2.0 * std::numbers::pi * k / half_);
    for (uint32_t k = 0; k <= half_; ++k) split_[k] = std::polar(1.0, -2.0 * std::numbers::pi * k / n_);
}

void TRealFft::Transform(std::complex<float>* data, bool inverse) const {
    for (uint32_t i = 0; i < half_; ++i)
        if (i < reversed_[i]) std::swap(data[i], data[reversed_[i]]);
    for (uint32_t size = 2; size <= half_; size *= 2) {
        const uint32_t step = half_ / size, h = size / 2;
        for (uint32_t start = 0; start < half_; start += size) {
            for (uint32_t j = 0; j < h; ++j) {
                const std::complex<float> w = inverse ? std::conj(twiddles_[j * step]) : twiddles_[j * step];
                const std::complex<float> t = w * data[start + j + h];
                data[start + j + h] = data[start + j] - t;
                data[start + j] += t;
            }
        }
    }
}

void TRealFft::Forward(const float* in, std::complex<float>* out) {
    for (uint32_t k = 0; k < half_; ++k) work_[k] = {in[2 * k], in[2 * k + 1]};
    Transform(work_.data(), false);
    for (uint32_t k = 0; k <= half_; ++k) {
        const std::complex<float> z = work_[k % half_], zr = std::conj(work_[(half_ - k) % half_]);
        const std::complex<float> even = 0.5f * (z + zr);
        const std::complex<float> odd = std::complex<float>(0, -0.5f) * (z - zr);
        out[k] = even + split_[k] * odd;
    }
}

void TRealFft::Inverse(const std::complex<float>* in, float* out) {
    for (uint32_t k = 0; k < half_; ++k) {
        const std::complex<float> x = in[k], xr = std::conj(in[half_ - k]);
        const std::complex<float> even = 0.5f * (x + xr);
        const std::complex<float> odd = 0.5f * (x - xr) * std::conj(split_[k]);
        work_[k] = even + std::complex<float>(0, 1) * odd;
    }
    Transform(work_.data(), true);
    const float scale = 1.0f / float(half_);
    for (uint32_t k = 0; k < half_; ++k) {
        out[2 * k] = work_[k].real() * scale;
        out[2 * k + 1] = work_[k].imag() * scale;
    }
}
