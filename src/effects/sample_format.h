#pragma once
#include <cmath>
#include <cstdint>

#include "core/pcm_format.h"
#include "core/sample.h"

// The sample types a kernel is written over: how a stored sample becomes the
// value the kernel computes with and back, the wide type its intermediate
// results fit, its full scale and its limit (each limited sample counted).
// Kernels use only these, so a wider type is one more description here.

// The 8- and 16-bit samples of WAVE data, both computed in the 16-bit
// domain (DecodeSample, EncodeSample): 8-bit ones unsigned, (byte − 128) ×
// 256, written back as the high byte + 128; 16-bit ones signed, low byte first.
template <int kBytesPerSample>
struct TPcmInteger {
    static constexpr int kBytes = kBytesPerSample;
    using TValue = int16_t;
    using TWide = int64_t;
    static constexpr int32_t kFullScale = 32767;
    // The step between two values the samples can hold.
    static constexpr int32_t kStep = kBytes == 1 ? 256 : 1;
    static TValue Load(const uint8_t* p) { return DecodeSample<kBytes>(p); }
    static void Store(uint8_t* p, TValue v) { EncodeSample<kBytes>(p, v); }
    template <class T>
    static TValue Limit(T v, uint32_t& clipped) { return TSample::ClampCounting(v, clipped); }
    // A value computed in floating point, to the nearest whole value (halves away from zero).
    static TWide Round(double v) { return TWide(v + std::copysign(0.5, v)); }
};
using TPcm8 = TPcmInteger<1>;
using TPcm16 = TPcmInteger<2>;

// Calls body.template operator()<S>() with the sample type of a format.
template <class TBody>
decltype(auto) WithSampleType(const TPcmFormat& format, TBody&& body) {
    if (format.BytesPerSample() == 1) return body.template operator()<TPcm8>();
    return body.template operator()<TPcm16>();
}
