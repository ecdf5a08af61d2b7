#include "plugin_samples.h"

#include <algorithm>
#include <cstddef>

#include "effects/clamp_map.h"
#include "effects/effect_frame.h"

namespace {

// An output scaled to the 16-bit range (× 32768, exact in float) is clamped
// before the truncating conversion, which gives the same as truncating first
// and lets the loops vectorise.
bool Clamps(float scaled) { return (scaled >= 32768.0f) | (scaled <= -32769.0f); }

int16_t ToSample(float scaled) {
    const float limited = std::min(std::max(scaled, -32768.0f), 32767.0f);
    return int16_t(int32_t(scaled == scaled ? limited : 0.0f));
}

template <bool kMean>
float Scaled(const float* a, const float* b, uint32_t f) {
    return (kMean ? (a[f] + b[f]) / 2.0f : a[f]) * 32768.0f;
}

template <bool kMean, uint32_t kStride>
TAMSORA_SAMPLE_TARGETS void Convert(const float* a, const float* b, uint32_t n, int16_t* out, uint64_t first,
                                    TClampMap& clamps) {
    uint32_t clamped = 0;
    for (uint32_t f = 0; f < n; ++f) {
        const float scaled = Scaled<kMean>(a, b, f);
        clamped += uint32_t(Clamps(scaled));
        out[size_t(f) * kStride] = ToSample(scaled);
    }
    if (clamped == 0) return;
    for (uint32_t f = 0; f < n; ++f)
        if (Clamps(Scaled<kMean>(a, b, f))) clamps.Mark(first + uint64_t(f) * kStride);
}

template <int kChannels>
TAMSORA_SAMPLE_TARGETS void ToFloats(const int16_t* samples, int c, uint32_t n, float* out) {
    for (uint32_t q = 0; q < n; ++q) out[q] = float(samples[size_t(q) * kChannels + c]) / 32768.0f;
}

}  // namespace

void SamplesToFloats(const int16_t* samples, int channels, int c, uint32_t n, float* out) {
    if (channels == 2) ToFloats<2>(samples, c, n, out);
    else ToFloats<1>(samples, c, n, out);
}

void FloatsToSamples(const float* a, const float* b, uint32_t n, int16_t* out, uint32_t stride, uint64_t first,
                     TClampMap& clamps) {
    if (stride == 2) b ? Convert<true, 2>(a, b, n, out, first, clamps) : Convert<false, 2>(a, a, n, out, first, clamps);
    else b ? Convert<true, 1>(a, b, n, out, first, clamps) : Convert<false, 1>(a, a, n, out, first, clamps);
}
