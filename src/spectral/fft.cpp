/*
 * Provides a radix-2 transform, its twiddle table and the split of a packed two-channel result.
 * MakeTwiddles has to fill the table before Fft runs. Fft works back and forth between data and
 * work and leaves its result in data, where ChannelBin can pick out one real channel.
 */
#include "spectral/fft.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t kMaxPoints = 8192;

// The low bits of a 16-bit value in reverse order; higher bits are dropped.
inline uint32_t ReverseLowBits(uint32_t value, int bits) {
    uint32_t v = value & 0xFFFFu;
    v = ((v & 0x5555u) << 1) | ((v >> 1) & 0x5555u);
    v = ((v & 0x3333u) << 2) | ((v >> 2) & 0x3333u);
    v = ((v & 0x0F0Fu) << 4) | ((v >> 4) & 0x0F0Fu);
    v = ((v & 0x00FFu) << 8) | ((v >> 8) & 0x00FFu);
    // All 16 bits are reversed by now, and the shift keeps the wanted ones: with bits = 3, value 1
    // has become 0x8000 and ends as 4.
    return v >> (16 - bits);
}

}  // namespace

bool MakeTwiddles(TComplexArray& twiddles, bool conjugate) {
    if (!twiddles.Lock()) return false;
    const uint32_t n = twiddles.Count();
    // The angle step comes from the table's own Count, so the table for an n-point Fft must have
    // exactly n elements.
    const double angle = 2.0 * std::numbers::pi / double(n);
    TComplex w(float(std::cos(angle)), float(std::sin(angle)));
    if (conjugate) w.Conjugate();
    TComplex* table = twiddles.Data();
    table[0] = TComplex(1.0f, 0.0f);
    for (uint32_t i = 1; i < n; ++i) table[i] = table[i - 1] * w;
    twiddles.Unlock();
    return true;
}

bool Fft(uint32_t n, TComplexArray& data, TComplexArray& work, TComplexArray& twiddles) {
    if (n < 2 || n > kMaxPoints || !std::has_single_bit(n)) return false;
    if (!data.Locked() || !work.Locked() || !twiddles.Locked()) return false;
    if (data.Count() < n || work.Count() < n || twiddles.Count() < n) return false;
    TComplex* x = data.Data();
    TComplex* y = work.Data();
    const TComplex* w = twiddles.Data();
    const int m = std::countr_zero(n);
    const uint32_t mask = n - 1;
    uint32_t b = n / 2;
    for (int k = m - 1;; --k) {
        for (uint32_t a = n; a-- > 0;) {
            // Each stage combines elements b apart. With n = 8 the first stage has k = 2 and b =
            // 4: a = 4 reverses to 1, t is 4, and y[4] becomes x[0] + x[4]·w^4, in effect x[0] −
            // x[4].
            const uint32_t t = (ReverseLowBits(a, m) << k) & mask;
            y[a] = x[a & ~b] + x[a | b] * w[t];
        }
        // The last stage stays in y, because the reordering below reads y and writes x and could
        // not run in place.
        if (k == 0) break;
        b /= 2;
        for (uint32_t i = 0; i < n; ++i) x[i] = y[i];
    }
    const float s = float(1.0 / std::sqrt(double(n)));
    for (uint32_t j = n; j-- > 0;) x[j] = s * y[ReverseLowBits(j, m)];
    return true;
}

TComplex ChannelBin(const TComplex* transform, uint32_t k, uint32_t n, int channel) {
    const TComplex& a = transform[k];
    // Bin 0 has no mirror bin: n − 0 would index one past the transform.
    if (k == 0) return channel == 0 ? TComplex(a.re, 0.0f) : TComplex(a.im, 0.0f);
    const TComplex& b = transform[n - k];
    // The transform of real input has conjugate mirror bins, so half the sum of a and the
    // conjugate of b is channel 0, and half their difference divided by i is channel 1.
    if (channel == 0) return TComplex((a.re + b.re) / 2.0f, (a.im - b.im) / 2.0f);
    return TComplex((a.im + b.im) / 2.0f, (b.re - a.re) / 2.0f);
}
