#pragma once
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "biquad.h"
#include "core/equalizer_settings.h"
#include "effect_descriptor.h"
#include "effect_target.h"

class TMessages;
class TProgressToken;
class TProfile;

// The quality of a band of the given bandwidth (octaves) and linear gain: a
// boost narrows its band in proportion to its gain.
float BandQuality(float gain, float bandwidth);

// Six parallel boost and serial cut bands over the selected channels of the
// marked range; gains are linear. True when it ran to the end.
bool Equalize(TEffectTarget target, const int32_t centres[], const float bandwidths[], const float gains[],
              int bandCount, float overallGain, TProgressToken& progress);

// Low-pass filters the selected channels of the marked range at the cutoff (Hz).
bool LowPass(TEffectTarget target, int32_t cutoff, TProgressToken& progress);

// High-pass filters them at the cutoff (Hz, below half the sampling rate),
// slope 12 or 24 dB per octave (one or two Butterworth sections).
bool HighPass(TEffectTarget target, double cutoff, int slope, TProgressToken& progress);

// The descriptors of the equalizer and of the low-pass and high-pass filters
// (the command line's only; transpose uses the low-pass of its own accord),
// each in the effect's own file.
extern const TEffectDescriptor kEqualizerEffect, kLowPassEffect, kHighPassEffect;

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
