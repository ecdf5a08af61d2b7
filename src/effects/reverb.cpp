#include "reverb.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "dc_blocker.h"
#include "delay_lines.h"
#include "effect_settings.h"
#include "reverb_algorithm.h"

// Each trip round a loop multiplies by 0.001^(cycle ÷ time), so time ÷ cycle trips reach 0.001,
// which is −60 dB. A cycle of 0.05 s over 2 s gives 0.001^0.025 ≈ 0.841, stored as 1723.
int32_t DecayGain(float cycle, float time) {
    // An infinite cycle over an infinite time is no number at all.
    const double ratio = double(cycle) / double(time);
    // Written as negated comparisons so that NaN, which fails every ordering test, also ends up as
    // 0.
    if (!(time > 0) || !(ratio >= 0)) return 0;
    return int32_t(std::pow(0.001, ratio) * 2048);
}

namespace {

// Frames of a loop of the given seconds: 0 for none (or nonsense), and never
// more than a line needs over the range.
uint32_t LoopFrames(uint32_t rate, float seconds, uint32_t rangeLength) {
    const double frames = std::trunc(double(rate) * double(seconds));
    if (!(frames > 0)) return 0;
    // The cap comes before the cast because converting a double too large for the integer type is
    // undefined.
    return LineLength(frames >= 0x1p32 ? UINT32_MAX : uint64_t(frames), rangeLength);
}

// The selected channels get the network's output over the sum of all
// channels, frame by frame.
struct TReverbKernel {
    TDcBlocker dcBlocker;
    TScaledDelay preDelayLine;
    bool hasPreDelay;
    std::deque<TDampedComb> combs;  // rings do not move
    std::deque<TAllPass> allPasses;
    int32_t mixFactor;
    int64_t wetDivisor;
    int32_t q;  // level in 1/1024

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        typename TBlock::TFormat::TWide added = 0;
        const auto wet = [&](uint32_t, const auto* x) {
            int32_t s = 0;
            for (int c = 0; c < TBlock::Channels(); ++c) s += x[c];
            s = dcBlocker.Process(s * mixFactor);
            if (hasPreDelay) s = preDelayLine.Process(s);
            int64_t acc = s;
            for (TDampedComb& comb : combs) acc += comb.Process(s);
            int32_t w = ClampToInt32(acc);
            for (TAllPass& allPass : allPasses) w = allPass.Process(w);
            added = int64_t(w) / wetDivisor * q / 1024;
        };
        EachSample(block, clipped, wet, [&](int, auto x) { return added + x; });
    }
};

}  // namespace

bool Reverb(TEffectTarget target, float level, const float combCycles[], const float combTimes[],
            const float allPassCycles[], const float allPassTimes[], float preDelay, int darkness, int combCount,
            int allPassCount, TProgressToken& progress) {
    return target.Run(progress, "Calculating reverb", [&](auto& frame) {
        if (!frame.Begin()) return false;
        const uint32_t rate = frame.Format().samplesPerSec;
        const uint32_t len = frame.To() - frame.From();
        combCount = std::clamp(combCount, 0, TReverbAlgorithm::kMaxFilters);
        allPassCount = std::clamp(allPassCount, 0, TReverbAlgorithm::kMaxFilters);
        const bool hasPreDelay = preDelay > 0;
        TReverbKernel kernel{{}, TScaledDelay(hasPreDelay ? LoopFrames(rate, preDelay, len) : 0, 1024), hasPreDelay,
                             {}, {}, 4 / frame.Format().channels, combCount >= 2 ? combCount * 4 : 4,
                             int16_t(int32_t(level * 1024))};
        const int16_t damping = int16_t(std::clamp(std::trunc(double(darkness) * rate / 44100), 0.0, 32.0));
        for (int i = 0; i < combCount; ++i)
            kernel.combs.emplace_back(LoopFrames(rate, combCycles[i], len), DecayGain(combCycles[i], combTimes[i]),
                                      damping);
        for (int j = 0; j < allPassCount; ++j)
            kernel.allPasses.emplace_back(LoopFrames(rate, allPassCycles[j], len),
                                          DecayGain(allPassCycles[j], allPassTimes[j]));
        if (!RunKernel(frame, kernel)) return false;
        frame.Finish();
        return true;
    });
}

bool Reverb(TEffectTarget target, float level, const TReverbAlgorithm& algorithm, TProgressToken& progress) {
    return Reverb(target, level, algorithm.combCycles, algorithm.combTimes, algorithm.allPassCycles,
                  algorithm.allPassTimes, algorithm.preDelay, algorithm.darkness, algorithm.combCount,
                  algorithm.allPassCount, progress);
}

namespace {

TEffectOperation ReverbOperation(float level, const TReverbAlgorithm& algorithm) {
    return [level, algorithm](TSample& t, TProgressToken& p) { return Reverb(t, level, algorithm, p); };
}

constexpr TEffectOption kReverbOptions[] = {
    FileOption("algorithm", "FILE.rev", "the reverb algorithm file"),
    NumberOption("time", "S", -kUnbounded, kUnbounded, "the reverb time in seconds"),
    NumberOption("level", "L", 0, 1, "the reverb level, a fraction"),
};

}  // namespace

constinit const TEffectDescriptor kReverbEffect = {
    .name = "reverb",
    .options = kReverbOptions,
    .undoName = "Reverb",
    .command = TCommand::Reverb,
    .dialogTemplate = "REVERBDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample& take, TPreparedEffect& out, std::string&) {
        const std::string file = v.Text("algorithm");
        if (!InputFileExists(take.Services(), file)) return false;
        const TReverbAlgorithm algorithm = ReadReverbAlgorithm(file, float(v.Number("time")));
        if (!ReverbAlgorithmFits(take.Services(), algorithm, take.Format().samplesPerSec, take.Mark().Length())) return false;
        return Ready(out, ReverbOperation(float(v.Number("level")), algorithm));
    },
    // The algorithm the dialog chose, from the directory it listed.
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        TReverbAlgorithm algorithm;
        if (!LoadReverbAlgorithm(take.Services(), p.reverbDirectory, p.kept.reverbAlgorithm, p.kept.reverbTime, algorithm) ||
            !ReverbAlgorithmFits(take.Services(), algorithm, take.Format().samplesPerSec, take.Mark().Length()))
            return false;
        return Ready(out, ReverbOperation(p.kept.reverbLevel, algorithm));
    },
};
