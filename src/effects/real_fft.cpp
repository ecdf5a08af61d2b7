#include "real_fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Complex products written out: std::complex's operator* checks for
// infinities on every call, which costs more than the transform itself.
struct TCx {
    float re, im;
};
inline TCx Mul(TCx a, TCx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline TCx MulConj(TCx a, TCx b) { return {a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im}; }

TCx* Cx(std::complex<float>* p) { return reinterpret_cast<TCx*>(p); }
const TCx* Cx(const std::complex<float>* p) { return reinterpret_cast<const TCx*>(p); }

}  // namespace

TRealFft::TRealFft(uint32_t n) : n_(n), half_(n / 2), reversed_(half_), split_(half_ + 1), work_(half_) {
    uint32_t bits = 0;
    while ((1u << bits) < half_) ++bits;
    for (uint32_t i = 0; i < half_; ++i) {
        uint32_t r = 0;
        for (uint32_t b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
        reversed_[i] = r;
    }
    // Each stage's factors in a row: e^(−2πij/size), j < size/2, for size 2, 4, … half.
    for (uint32_t size = 2; size <= half_; size *= 2)
        for (uint32_t j = 0; j < size / 2; ++j) twiddles_.push_back(std::complex<float>(std::polar(1.0, -2.0 * std::numbers::pi * j / size)));
    for (uint32_t k = 0; k <= half_; ++k) split_[k] = std::polar(1.0, -2.0 * std::numbers::pi * k / n_);
}

void TRealFft::Transform(std::complex<float>* data, bool inverse) const {
    TCx* x = Cx(data);
    for (uint32_t i = 0; i < half_; ++i)
        if (i < reversed_[i]) std::swap(x[i], x[reversed_[i]]);
    const TCx* w = Cx(twiddles_.data());
    for (uint32_t size = 2; size <= half_; w += size / 2, size *= 2) {
        const uint32_t h = size / 2;
        for (uint32_t start = 0; start < half_; start += size) {
            TCx* a = x + start;
            TCx* b = a + h;
            for (uint32_t j = 0; j < h; ++j) {
                const TCx t = inverse ? MulConj(b[j], w[j]) : Mul(b[j], w[j]);
                b[j] = {a[j].re - t.re, a[j].im - t.im};
                a[j] = {a[j].re + t.re, a[j].im + t.im};
            }
        }
    }
}

void TRealFft::Forward(const float* in, std::complex<float>* out) {
    TCx* z = Cx(work_.data());
    for (uint32_t k = 0; k < half_; ++k) z[k] = {in[2 * k], in[2 * k + 1]};
    Transform(work_.data(), false);
    TCx* x = Cx(out);
    const TCx* w = Cx(split_.data());
    for (uint32_t k = 0; k <= half_; ++k) {
        const TCx a = z[k == half_ ? 0 : k], b = z[k == 0 ? 0 : half_ - k];
        // even = (a + b*) / 2, odd = (a − b*) / 2i
        const TCx even = {0.5f * (a.re + b.re), 0.5f * (a.im - b.im)};
        const TCx odd = {0.5f * (a.im + b.im), -0.5f * (a.re - b.re)};
        const TCx t = Mul(w[k], odd);
        x[k] = {even.re + t.re, even.im + t.im};
    }
}

void TRealFft::Inverse(const std::complex<float>* in, float* out) {
    const TCx* x = Cx(in);
    const TCx* w = Cx(split_.data());
    TCx* z = Cx(work_.data());
    for (uint32_t k = 0; k < half_; ++k) {
        const TCx a = x[k], b = x[half_ - k];
        // even = (a + b*) / 2, odd = (a − b*) / 2 · conj(w), z = even + i·odd
        const TCx even = {0.5f * (a.re + b.re), 0.5f * (a.im - b.im)};
        const TCx odd = MulConj({0.5f * (a.re - b.re), 0.5f * (a.im + b.im)}, w[k]);
        z[k] = {even.re - odd.im, even.im + odd.re};
    }
    Transform(work_.data(), true);
    const float scale = 1.0f / float(half_);
    for (uint32_t k = 0; k < half_; ++k) {
        out[2 * k] = z[k].re * scale;
        out[2 * k + 1] = z[k].im * scale;
    }
}
