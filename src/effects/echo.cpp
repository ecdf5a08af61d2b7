#include <optional>

#include "delay.h"
#include "delay_lines.h"
#include "effect_settings.h"

namespace {

// Each channel through a feedback line of its own; the echo is added at
// the feedback's share.
struct TEchoKernel {
    int32_t feedback;  // percent
    std::optional<TFeedbackDelay> lines[2];

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        using TWide = typename TBlock::TFormat::TWide;
        const int32_t fb = feedback;
        EachSample(block, clipped, [&](int c, auto x) {
            const int32_t d = lines[c]->Process(x);
            return x + TWide(d) * fb / 100;
        });
    }
};

}  // namespace

bool Echo(TEffectTarget target, uint32_t delayFrames, int feedbackPercent, TProgressToken& progress) {
    return target.Run(progress, "Calculating echo", [&](auto& frame) {
        if (!frame.Begin()) return false;
        const int32_t fb = feedbackPercent;
        const int32_t gain = int32_t(fb / 100.0 * 1024);
        const uint32_t n = LineLength(delayFrames, frame.To() - frame.From());
        TEchoKernel kernel{fb, {}};
        for (int c = 0; c < frame.Format().channels; ++c) kernel.lines[c].emplace(n, gain);
        if (!RunKernel(frame, kernel)) return false;
        frame.Finish();
        return true;
    });
}

// Float arithmetic, as the command computes it: 44100 × 0.01f gives 441.
uint32_t EchoFrames(uint32_t rate, float delay) { return uint32_t(float(rate) * delay); }

namespace {

TEffectOperation EchoOperation(uint32_t delayFrames, int feedbackPercent) {
    return [=](TSample& t, TProgressToken& p) { return Echo(t, delayFrames, feedbackPercent, p); };
}

constexpr TEffectOption kEchoOptions[] = {
    WholeOption("delay", "FRAMES", UINT32_MAX, "the delay in frames"),
    WholeOption("feedback", "PCT", 100, "the part of the echo fed back, in percent"),
};

}  // namespace

constinit const TEffectDescriptor kEchoEffect = {
    .name = "echo",
    .options = kEchoOptions,
    .undoName = "Echo",
    .command = TCommand::Echo,
    .dialogTemplate = "ECHODIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, EchoOperation(v.Whole("delay"), int(v.Whole("feedback"))));
    },
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        return Ready(out, EchoOperation(EchoFrames(take.Format().samplesPerSec, p.kept.echoDelay), p.kept.echoFeedback));
    },
};
