#pragma once
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/equalizer_settings.h"
#include "effect_descriptor.h"
#include "effect_frame.h"

class TMessages;

class TSample;
class TStatusLine;
class TProfile;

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

// The quality of a band of the given bandwidth (octaves) and linear gain: a
// boost narrows its band in proportion to its gain.
float BandQuality(float gain, float bandwidth);

// Six parallel boost and serial cut bands over the selected channels of the
// marked range; gains are linear. True when it ran to the end.
bool Equalize(TSample& take, const int32_t centres[], const float bandwidths[], const float gains[], int bandCount,
              float overallGain, TStatusLine* status);

// Low-pass filters the selected channels of the marked range at the cutoff (Hz).
bool LowPass(TSample& take, int32_t cutoff, TStatusLine* status);

// The descriptors of the equalizer and of the low-pass filter (the command
// line's only; transpose uses the filter of its own accord).
extern const TEffectDescriptor kEqualizerEffect, kLowPassEffect;

// The linear gain of a slider position in negated half decibels: 10^(−p ÷ 40).
double PositionGain(int position);

// Equalizer files (*.EQ), section "Tamsora".
struct TEqualizerFileBand {
    int16_t position = 0;
    std::string centreText;  // the centre-frequency field as typed
    float bandwidth = 1;     // octaves
};
// False, after "Cannot write to " + the file, when it cannot be written.
bool WriteEqualizerFile(TMessages& messages, const std::filesystem::path& file,
                        const std::array<TEqualizerFileBand, 6>& bands);
// Missing keys read as position 0, 5000 Hz and 1.0 octave.
std::array<TEqualizerBand, 6> ReadEqualizerFile(const std::filesystem::path& file);

// The combined response the equalizer dialog plots, from its display filters.
class TEqualizerResponse {
public:
    explicit TEqualizerResponse(int32_t rate);

    // Rebuilds the display filters from the bands and the overall slider
    // position (negated decibels).
    void Update(const std::array<TEqualizerBand, 6>& bands, int overallPosition);

    // x: 0 … 1 across the plot (logarithmic from fs ÷ 2000 to fs ÷ 2);
    // the result 0 … 1 spans the decibel range the plot shows.
    float ResponseAt(double x) const;

private:
    int32_t rate_;
    int overallPosition_ = 0;
    std::array<double, 6> gains_{};
    std::vector<TBandPass> filters_;
};
