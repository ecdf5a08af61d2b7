#include "reverb.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/sample.h"
#include "delay.h"
#include "effect_settings.h"
#include "level.h"
#include "reverb_algorithm.h"

int32_t DecayGain(float cycle, float time) {
    // An infinite cycle over an infinite time is no number at all.
    const double ratio = double(cycle) / double(time);
    if (!(time > 0) || !(ratio >= 0)) return 0;
    return int32_t(std::pow(0.001, ratio) * 2048);
}

namespace {

// Frames of a loop of the given seconds: 0 for none (or nonsense), and never
// more than a line needs over the range.
uint32_t LoopFrames(uint32_t rate, float seconds, uint32_t rangeLength) {
    const double frames = std::trunc(double(rate) * double(seconds));
    if (!(frames > 0)) return 0;
    return LineLength(frames >= 0x1p32 ? UINT32_MAX : uint64_t(frames), rangeLength);
}

}  // namespace

bool Reverb(TSample& take, float level, const float combCycles[], const float combTimes[],
            const float allPassCycles[], const float allPassTimes[], float preDelay, int darkness, int combCount,
            int allPassCount, TStatusLine* status) {
    TEffectFrame frame(take, status, "Calculating reverb");
    if (!frame.Begin()) return false;
    TDcBlocker dcBlocker;
    const int32_t q = int16_t(int32_t(level * 1024));
    const uint32_t rate = take.Format().samplesPerSec;
    const uint32_t start = take.Mark().From();
    const uint32_t end = take.Mark().To();
    const uint32_t len = end - start;
    combCount = std::clamp(combCount, 0, TReverbAlgorithm::kMaxFilters);
    allPassCount = std::clamp(allPassCount, 0, TReverbAlgorithm::kMaxFilters);

    const bool hasPreDelay = preDelay > 0;
    TScaledDelay preDelayLine(hasPreDelay ? LoopFrames(rate, preDelay, len) : 0, 1024);
    const int16_t damping = int16_t(std::clamp(std::trunc(double(darkness) * rate / 44100), 0.0, 32.0));
    std::deque<TDampedComb> combs;  // rings do not move
    for (int i = 0; i < combCount; ++i)
        combs.emplace_back(LoopFrames(rate, combCycles[i], len), DecayGain(combCycles[i], combTimes[i]), damping);
    std::deque<TAllPass> allPasses;
    for (int j = 0; j < allPassCount; ++j)
        allPasses.emplace_back(LoopFrames(rate, allPassCycles[j], len), DecayGain(allPassCycles[j], allPassTimes[j]));
    if (!frame.MemoryReady()) return false;

    const int channelCount = take.Format().channels;
    const int32_t mixFactor = 4 / channelCount;
    const int64_t wetDivisor = combCount >= 2 ? combCount * 4 : 4;
    const TChannelList channels(take);
    TFrameReader source(take);
    for (uint32_t i = start; i < end; ++i) {
        const int16_t* x = source.Frame(i);
        int32_t s = 0;
        for (int c = 0; c < channelCount; ++c) s += x[c];
        s = dcBlocker.Process(s * mixFactor);
        if (hasPreDelay) s = preDelayLine.Process(s);
        int64_t acc = s;
        for (TDampedComb& comb : combs) acc += comb.Process(s);
        int32_t wet = ClampToInt32(acc);
        for (TAllPass& allPass : allPasses) wet = allPass.Process(wet);
        const int64_t added = int64_t(wet) / wetDivisor * q / 1024;
        for (int k = 0; k < channels.count; ++k) {
            const int c = channels.channel[k];
            take.WriteClampedSample(i, c, added + x[c]);
        }
        if (i % kPumpFrames == 0 && frame.Halted(i - start, len)) return false;
    }
    frame.Finish();
    return true;
}

bool Reverb(TSample& take, float level, const TReverbAlgorithm& algorithm, TStatusLine* status) {
    return Reverb(take, level, algorithm.combCycles, algorithm.combTimes, algorithm.allPassCycles,
                  algorithm.allPassTimes, algorithm.preDelay, algorithm.darkness, algorithm.combCount,
                  algorithm.allPassCount, status);
}

namespace {

TEffectOperation ReverbOperation(float level, const TReverbAlgorithm& algorithm) {
    return [level, algorithm](TSample& t, TStatusLine* s) { return Reverb(t, level, algorithm, s); };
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
