#include "plugin_samples.h"

#include <algorithm>
#include <cstddef>

#include "effects/clamp_map.h"
#include "effects/effect_runner.h"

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

template <bool kMean, uint32_t kCount>
TAMSORA_SAMPLE_TARGETS void Convert(const TOutputLane* lanes, uint32_t n, int16_t* out, uint64_t first,
                                    TClampMap& clamps) {
    const float* a0 = lanes[0].a;
    const float* b0 = kMean ? lanes[0].b : a0;
    const float* a1 = lanes[kCount - 1].a;
    const float* b1 = kMean ? lanes[kCount - 1].b : a1;
    uint32_t clamped = 0;
    for (uint32_t f = 0; f < n; ++f) {
        const float s0 = Scaled<kMean>(a0, b0, f);
        clamped += uint32_t(Clamps(s0));
        out[size_t(f) * kCount] = ToSample(s0);
        if constexpr (kCount == 2) {
            const float s1 = Scaled<kMean>(a1, b1, f);
            clamped += uint32_t(Clamps(s1));
            out[size_t(f) * 2 + 1] = ToSample(s1);
        }
    }
    if (clamped == 0) return;
    for (uint32_t f = 0; f < n; ++f) {
        if (Clamps(Scaled<kMean>(a0, b0, f))) clamps.Mark(first + uint64_t(f) * kCount);
        if (kCount == 2 && Clamps(Scaled<kMean>(a1, b1, f))) clamps.Mark(first + uint64_t(f) * kCount + 1);
    }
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

void FloatsToSamples(const TOutputLane* lanes, uint32_t count, uint32_t n, int16_t* out, uint64_t first,
                     TClampMap& clamps) {
    const bool mean = lanes[0].b != nullptr;
    if (count == 2) mean ? Convert<true, 2>(lanes, n, out, first, clamps) : Convert<false, 2>(lanes, n, out, first, clamps);
    else mean ? Convert<true, 1>(lanes, n, out, first, clamps) : Convert<false, 1>(lanes, n, out, first, clamps);
}
