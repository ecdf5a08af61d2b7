#pragma once
#include <cmath>
#include <complex>
#include <cstdint>

#include "effect_runner.h"

// A second-order recursive section on samples in Q14 (value × 16384):
// (a0 + a1·z⁻¹ + a2·z⁻²) ÷ (1 + b1·z⁻¹ + b2·z⁻²). The histories hold whole
// Q14 numbers (the outputs truncated toward zero).
class TBiquad {
public:
    explicit TBiquad(int32_t rate) : rate_(rate) {}
    virtual ~TBiquad() = default;

    virtual int32_t Process(int32_t sample) = 0;

    // The transfer function at u1 = e^(iω), u2 = u1²; 0 where its denominator is 0.
    std::complex<double> Response(std::complex<double> u1, std::complex<double> u2) const;

protected:
    // Truncation toward zero of a Q14 value (far inside the 64-bit range):
    // one instruction where the processor has SSE4.1 (equalizer.cpp builds the
    // filters' loops for it).
    static double Truncate(double v) { return std::trunc(v); }
    // Back from Q14, truncating toward zero, within the 32-bit range.
    static int32_t FromQ14(double y) { return ClampToInt32(int64_t(y) / 16384); }

    // Sets the coefficients, each rounded to a 32-bit float.
    void SetCoefficients(double a0, double a1, double a2, double b1, double b2);

    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
    int32_t rate_;
    // 32-bit float values, held as doubles for the arithmetic.
    double a0_ = 0, a1_ = 0, a2_ = 0, b1_ = 0, b2_ = 0;
};

// A constant-peak band-pass (gain 1 at the centre). A band of no width
// (quality infinite, or not a number) passes nothing.
class TBandPass final : public TBiquad {
public:
    TBandPass(int32_t rate, int32_t centre, float quality);

    int32_t Process(int32_t sample) override {
        const double x = double(sample) * 16384;
        const double y = Truncate(a0_ * (x - x2_) - (b1_ * y1_ + b2_ * y2_));
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return FromQ14(y);
    }

    // The coefficients and histories, for running filters side by side as
    // Process runs each (equalizer.cpp).
    struct TState {
        double a0, b1, b2, x1, x2, y1, y2;
    };
    TState State() const { return {a0_, b1_, b2_, x1_, x2_, y1_, y2_}; }
    void SetHistories(const TState& s) { x1_ = s.x1, x2_ = s.x2, y1_ = s.y1, y2_ = s.y2; }
};

// A second-order Butterworth low-pass. A cutoff of 0 Hz or less passes
// nothing; one at half the sampling rate or above passes everything unchanged.
class TLowPass final : public TBiquad {
public:
    TLowPass(int32_t rate, int32_t cutoff);

    int32_t Process(int32_t sample) override {
        if (passAll_) return sample;
        const double x = double(sample) * 16384;
        const double y = Truncate((x + 2 * x1_ + x2_) * a0_ - (b1_ * y1_ + b2_ * y2_));
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return FromQ14(y);
    }

private:
    bool passAll_ = false;
};

// The filters' loops are built twice, for processors with SSE4.1 (where a
// truncation is one instruction) and for the others; the loader picks one.
// flatten builds the whole loop, the effect frame's included, into each
// (Clang takes no flatten on clones). ThreadSanitizer builds one version, as
// for the sample loops (effect_runner.h).
#if defined(__SANITIZE_THREAD__)
#define TAMSORA_FILTER_TARGETS
#elif defined(__x86_64__) && !defined(__SSE4_1__) && defined(__clang__)
#define TAMSORA_FILTER_TARGETS __attribute__((target_clones("sse4.1", "default")))
#elif defined(__x86_64__) && !defined(__SSE4_1__)
#define TAMSORA_FILTER_TARGETS __attribute__((target_clones("sse4.1", "default"), flatten))
#else
#define TAMSORA_FILTER_TARGETS
#endif
