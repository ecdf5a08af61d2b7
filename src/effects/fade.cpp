#include <cmath>
#include <cstdlib>

#include "effect_runner.h"
#include "effect_settings.h"
#include "effect_target.h"
#include "level.h"

namespace {

// The fade's gain for d of len frames, in 1/65535. The exponential curve
// steps from one frame's value to the next by a constant factor and is
// anchored by the exact formula every 1024 frames, or wherever the stepped
// value lies too near a whole number for its truncation to be certain; the
// result is the exact formula's.
class TFadeCurve {
public:
    TFadeCurve(uint32_t len, bool linear)
        : len_(len), threshold_(uint32_t(len * 0.2)), linear_(linear), step_(std::pow(10.0, 2.5 / len)) {}

    uint16_t Gain(uint32_t d) {
        const double part = double(d) / double(len_);
        if (linear_) return uint16_t(part * 65535);
        double v;
        if (d == lastD_ + 1 && steps_ < kAnchorFrames) {
            v = lastV_ * step_;
        } else if (d + 1 == lastD_ && steps_ < kAnchorFrames) {
            v = lastV_ / step_;
        } else {
            v = Exact(part);
            steps_ = 0;
        }
        ++steps_;
        if (std::abs(v - std::round(v)) < kGuard) v = Exact(part);
        lastD_ = d;
        lastV_ = v;
        uint16_t g = uint16_t(v);
        if (d < threshold_) g = uint16_t(double(d) / double(threshold_) * g);
        return g;
    }

private:
    static constexpr uint32_t kAnchorFrames = 1024;
    // Far above the stepping's error over 1024 frames (about 1e−11).
    static constexpr double kGuard = 1e-7;
    static double Exact(double part) { return std::pow(10.0, -2.5 * (1.0 - part)) * 65535; }

    uint32_t len_;
    uint32_t threshold_;
    bool linear_;
    double step_;  // 10^(2.5 ÷ len): from one frame's value to the next
    uint32_t lastD_ = UINT32_MAX - 1;
    double lastV_ = 0;
    uint32_t steps_ = 0;
};

// Frame i of a run of len frames gets the curve's gain at i (fading in) or
// at len − i (fading out).
struct TFadeKernel {
    TFadeCurve curve;
    uint32_t len;
    bool out;

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        int32_t g = 0;
        const auto gainOfFrame = [&](uint32_t i) { g = curve.Gain(out ? len - i : i); };
        EachSample(block, clipped, gainOfFrame, [&g](int, auto x) { return int16_t(x * g / 65535); });
    }
};

}  // namespace

TAMSORA_SAMPLE_TARGETS bool Fade(TEffectTarget target, int16_t direction, int16_t linear, TProgressToken& progress) {
    return target.Run(progress, "Calculating fade", [&](auto& frame) {
        const uint32_t len = frame.To() - frame.From();
        return ApplyKernel(frame, TFadeKernel{TFadeCurve(len, linear != 0), len, direction == kFadeOut});
    });
}

namespace {

TEffectOperation FadeOperation(int16_t direction, int16_t linear) {
    return [direction, linear](TSample& t, TProgressToken& p) { return Fade(t, direction, linear, p); };
}

static_assert(kFadeIn == 0 && kFadeOut == 1, "the choice's index is the direction");
constexpr const char* kFadeDirections[] = {"in", "out"};
constexpr TEffectOption kFadeOptions[] = {
    ChoiceOption("direction", kFadeDirections, "fade in or fade out"),
    FlagOption("linear", "a linear ramp instead of the exponential one"),
};

}  // namespace

constinit const TEffectDescriptor kFadeEffect = {
    .name = "fade",
    .options = kFadeOptions,
    .undoName = "Fade",
    .command = TCommand::Fade,
    .dialogTemplate = "FADEDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, FadeOperation(int16_t(v.Whole("direction")), int16_t(v.Flag("linear"))));
    },
    .fromSettings = [](const TEffectParameters& p, TSample&, TPreparedEffect& out) {
        return Ready(out, FadeOperation(p.kept.fadeDirection, p.kept.fadeLinear));
    },
};
