#pragma once
#include <cstdint>

#include "core/pcm_format.h"
#include "core/sample.h"

// The sample types a kernel is written over: how a stored sample becomes the
// value the kernel computes with and back, the wide type its intermediate
// results fit, its full scale and its limit (each limited sample counted).
// Kernels use only these, so a wider type is one more description here.

// 8-bit unsigned samples, computed in the 16-bit domain: (byte − 128) × 256,
// written back as the high byte + 128.
struct TPcm8 {
    static constexpr int kBytes = 1;
    using TValue = int16_t;
    using TWide = int64_t;
    static constexpr int32_t kFullScale = 32767;
    static constexpr int32_t kLowest = -32768;
    static TValue Load(const uint8_t* p) { return DecodeSample<1>(p); }
    static void Store(uint8_t* p, TValue v) { EncodeSample<1>(p, v); }
    template <class T>
    static TValue Limit(T v, uint32_t& clipped) { return TSample::ClampCounting(v, clipped); }
};

// 16-bit signed samples, low byte first.
struct TPcm16 {
    static constexpr int kBytes = 2;
    using TValue = int16_t;
    using TWide = int64_t;
    static constexpr int32_t kFullScale = 32767;
    static constexpr int32_t kLowest = -32768;
    static TValue Load(const uint8_t* p) { return DecodeSample<2>(p); }
    static void Store(uint8_t* p, TValue v) { EncodeSample<2>(p, v); }
    template <class T>
    static TValue Limit(T v, uint32_t& clipped) { return TSample::ClampCounting(v, clipped); }
};

// Calls body.template operator()<S>() with the sample type of a format.
template <class TBody>
decltype(auto) WithSampleType(const TPcmFormat& format, TBody&& body) {
    if (format.BytesPerSample() == 1) return body.template operator()<TPcm8>();
    return body.template operator()<TPcm16>();
}
