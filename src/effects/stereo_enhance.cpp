#include "delay.h"
#include "delay_lines.h"
#include "effect_settings.h"

namespace {

// Each frame feeds both lines, whichever channels are written: the left
// channel gets the right one delayed and scaled, and the other way round.
struct TStereoKernel {
    TScaledDelay lineL, lineR;

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        using TWide = typename TBlock::TFormat::TWide;
        TWide out[2] = {0, 0};
        const auto cross = [&](uint32_t, const auto* x) {
            out[0] = x[0] + TWide(lineL.Process(x[1]));
            out[1] = x[1] + TWide(lineR.Process(x[0]));
        };
        EachSample(block, clipped, cross, [&](int c, auto) { return out[c]; });
    }
};

}  // namespace

bool EnhanceStereo(TEffectTarget target, uint16_t leftMs, uint16_t rightMs, float gain, TProgressToken& progress) {
    return target.Run(progress, "Enhancing stereo effect", [&](auto& frame) {
        if (frame.Format().channels != 2) {
            frame.Error("This is no stereo take.  Export to stereo and reload before trying again.");
            return false;
        }
        if (!frame.Begin()) return false;
        const uint64_t rate = frame.Format().samplesPerSec;
        const uint32_t len = frame.To() - frame.From();
        const int32_t g = int32_t(gain * 1024);
        TStereoKernel kernel{TScaledDelay(LineLength(leftMs * rate / 1000, len), g),
                             TScaledDelay(LineLength(rightMs * rate / 1000, len), g)};
        if (!RunKernel(frame, kernel)) return false;
        frame.Finish();
        return true;
    });
}

namespace {

TEffectOperation StereoOperation(uint16_t leftMs, uint16_t rightMs, float gain) {
    return [=](TSample& t, TProgressToken& p) { return EnhanceStereo(t, leftMs, rightMs, gain, p); };
}

constexpr TEffectOption kStereoOptions[] = {
    WholeOption("left-ms", "L", UINT16_MAX, "the delay of the right channel fed into the left, in ms"),
    WholeOption("right-ms", "R", UINT16_MAX, "the delay of the left channel fed into the right, in ms"),
    NumberOption("gain", "G", 0, 1, "the gain of the channel fed across, linear"),
};

}  // namespace

constinit const TEffectDescriptor kStereoEnhanceEffect = {
    .name = "stereo",
    .options = kStereoOptions,
    .undoName = "Stereo Enhance",
    .command = TCommand::StereoEnhance,
    .dialogTemplate = "STEREOENHANCEDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, StereoOperation(uint16_t(v.Whole("left-ms")), uint16_t(v.Whole("right-ms")),
                                          float(v.Number("gain"))));
    },
    .fromSettings = [](const TEffectParameters& p, TSample&, TPreparedEffect& out) {
        const TEffectSettings& kept = p.kept;
        return Ready(out, StereoOperation(uint16_t(kept.stereoLeftDelay), uint16_t(kept.stereoRightDelay),
                                          kept.stereoGain));
    },
};
