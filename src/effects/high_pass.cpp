#include <cmath>
#include <numbers>
#include <string>

#include "effect_runner.h"
#include "effect_target.h"
#include "equalizer.h"

namespace {

// A second-order Butterworth high-pass (12 dB per octave) in floating point:
// the bilinear transform's coefficients, direct form I.
class THighPassSection {
public:
    THighPassSection() = default;
    THighPassSection(double rate, double cutoff) {
        const double w = 2 * std::numbers::pi * cutoff / rate;
        constexpr double kQuality = std::numbers::sqrt2 / 2;
        const double alpha = std::sin(w) / (2 * kQuality);
        const double c = std::cos(w);
        const double a0 = 1 + alpha;
        b0_ = (1 + c) / 2 / a0;
        b1_ = -(1 + c) / a0;
        b2_ = b0_;
        a1_ = -2 * c / a0;
        a2_ = (1 - alpha) / a0;
    }

    // The newest output's term last: each output waits for one
    // multiplication and one subtraction after the one before.
    double Process(double x) {
        const double y = (b0_ * x + b1_ * x1_ + b2_ * x2_ - a2_ * y2_) - a1_ * y1_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return y;
    }

private:
    double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Each selected channel through one section (12 dB per octave) or two in
// series (24), rounded to the nearest sample.
struct THighPassKernel {
    THighPassSection sections[2][2];
    int stages;

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        if (stages == 2) Filter<2>(block, clipped);
        else Filter<1>(block, clipped);
    }

    // The sections in locals over the block, where the writes into it
    // cannot reach them: their histories stay in registers, and the
    // channels' recursions run side by side.
    template <int kStages, class TBlock>
    void Filter(const TBlock& block, uint32_t& clipped) {
        using S = typename TBlock::TFormat;
        constexpr int kChannels = TBlock::Channels();
        THighPassSection local[kChannels][kStages];
        for (int c = 0; c < kChannels; ++c)
            for (int s = 0; s < kStages; ++s) local[c][s] = sections[c][s];
        uint32_t limited = 0;
        for (uint32_t j = 0; j < block.frames; ++j) {
            for (int c = 0; c < kChannels; ++c) {
                if (!block.Writes(c)) continue;
                double y = block.Load(j, c);
                for (int s = 0; s < kStages; ++s) y = local[c][s].Process(y);
                block.Store(j, c, S::Limit(S::Round(y), limited));
            }
        }
        for (int c = 0; c < kChannels; ++c)
            for (int s = 0; s < kStages; ++s) sections[c][s] = local[c][s];
        clipped += limited;
    }
};

}  // namespace

bool HighPass(TEffectTarget target, double cutoff, int slope, TProgressToken& progress) {
    return target.Run(progress, "Filtering", [&](auto& frame) {
        const THighPassSection section(frame.Format().samplesPerSec, cutoff);
        return ApplyKernel(frame, THighPassKernel{{{section, section}, {section, section}}, slope == 24 ? 2 : 1});
    });
}

namespace {

constexpr TEffectOption kHighPassOptions[] = {
    NumberOption("cutoff", "HZ", 1, kUnbounded, "the cutoff frequency in Hz (below half the sampling rate)"),
    Optional(NumberOption("slope", "12|24", 12, 24, "the slope below the cutoff in dB per octave: 12 or 24"), 12),
};

}  // namespace

constinit const TEffectDescriptor kHighPassEffect = {
    .name = "highpass",
    .options = kHighPassOptions,
    .undoName = "High Pass",
    .fromOptions = [](const TEffectValues& v, TSample& take, TPreparedEffect& out, std::string& error) {
        const double cutoff = v.Number("cutoff");
        const double slope = v.Number("slope");
        if (slope != 12 && slope != 24) {
            error = "the slope is 12 or 24 dB per octave";
            return false;
        }
        if (!(cutoff < take.Format().samplesPerSec / 2.0)) {
            error = "the cutoff lies at or above half the sampling rate";
            return false;
        }
        return Ready(out, [cutoff, slope = int(slope)](TSample& t, TProgressToken& p) {
            return HighPass(t, cutoff, slope, p);
        });
    },
};
