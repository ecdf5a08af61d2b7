#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "core/progress_token.h"
#include "effect_settings.h"
#include "level.h"
#include "loudness.h"
#include "normalize.h"

double LoudnessGain(double loudness, double targetLufs) {
    if (!std::isfinite(loudness)) return 0;
    return std::pow(10.0, (targetLufs - loudness) / 20.0);
}

namespace {

constexpr const char* kNormalizingLoudness = "Normalizing loudness";
// The true-peak ceiling that loudness normalisation keeps by default, dBTP.
constexpr double kDefaultCeilingDb = -1;
constexpr double kLimiterReleaseMs = 50;
// How near the target the limited loudness must come (LU), and in how many
// passes of gain and limiting.
constexpr double kLoudnessTolerance = 0.05;
constexpr int kLimitingPasses = 8;

double Db(double factor) { return 20 * std::log10(factor); }

// What the gain that reaches the loudness does to the peaks, from the
// loudness and true peak measured before (the dialog's scan; a file's
// loudness over all its channels) or a measurement now: false, after a
// message, when the range cannot be measured or, without the limiter, the
// true peak would pass full scale; limit is set when the peaks must be
// limited to stay within ceilingDb.
bool PlanLoudness(std::optional<double> measured, std::optional<double> truePeak, TSample& take, double targetLufs,
                  double ceilingDb, bool limiter, double& factor, bool& limit, std::string* error) {
    TLoudness loudness;
    if (measured && truePeak) loudness = {.measured = true, .integrated = *measured, .truePeak = *truePeak};
    else if (!MeasureLoudness(take, true, nullptr, loudness)) return false;
    if (measured) loudness.integrated = *measured;
    factor = loudness.measured ? LoudnessGain(loudness.integrated, targetLufs) : 0;
    if (factor <= 0)
        return RefuseGain(take.Services(), "The marked range is too short or too quiet to measure its loudness.", error);
    const double peakDb = Db(loudness.truePeak) + Db(factor);
    limit = limiter && peakDb > ceilingDb;
    if (limiter || peakDb <= 0) return true;
    char text[200];
    std::snprintf(text, sizeof text,
                  "Reaching %.1f LUFS needs a gain of %+.1f dB, which takes the true peak to %+.1f dBTP: the sound "
                  "would clip. Without --no-limit its peaks are limited instead.",
                  targetLufs, Db(factor), peakDb);
    return RefuseGain(take.Services(), text, error);
}

// The gain and a limiter that keeps the true peak within ceilingDb, pass
// after pass on the result, each pass's gain what the last one left to the
// target; false (the range then goes back as it was) when halted or when the
// limited sound cannot come within the tolerance of the target.
bool NormalizeLimited(TSample& take, double targetLufs, double factor, double ceilingDb, TProgressToken& progress) {
    double gain = factor, sampleCeilingDb = ceilingDb;
    TLoudness now;
    for (int pass = 0; pass < kLimitingPasses; ++pass) {
        if (!Limit(take, sampleCeilingDb, kLimiterReleaseMs, progress, gain) ||
            !MeasureLoudness(take, true, progress.Status(), now) || !now.measured)
            return false;
        const double peakDb = Db(now.truePeak), off = targetLufs - now.integrated;
        if (std::abs(off) <= kLoudnessTolerance && peakDb <= ceilingDb) return true;
        // Peaks between the samples passed the ceiling: the samples' own ceiling goes down by as much.
        if (peakDb > ceilingDb) sampleCeilingDb -= peakDb - ceilingDb;
        gain = std::pow(10.0, off / 20);
    }
    char text[200];
    std::snprintf(text, sizeof text, "Limited to a true peak of %.1f dBTP, the sound reaches %.1f LUFS, not %.1f LUFS.",
                  ceilingDb, now.integrated, targetLufs);
    progress.Error(text);
    return false;
}

bool ReadyLoudness(TPreparedEffect& out, double targetLufs, double factor, bool limit, double ceilingDb) {
    if (!limit) return Ready(out, GainOperation(factor, kNormalizingLoudness));
    return Ready(out, [=](TSample& t, TProgressToken& p) { return NormalizeLimited(t, targetLufs, factor, ceilingDb, p); });
}

constexpr TEffectOption kLoudnessOptions[] = {
    Optional(NumberOption("lufs", "L", -70, 0, "the integrated loudness to reach (EBU R128), LUFS"), -23),
    Optional(NumberOption("ceiling-db", "D", -20, 0,
                          "the true peak the limiter keeps the peaks within, dBTP (default -1)"),
             kDefaultCeilingDb),
    FlagOption("no-limit", "no limiter: a gain that would clip is refused"),
};

}  // namespace

constinit const TEffectDescriptor kLoudnessEffect = {
    .name = "loudness",
    .options = kLoudnessOptions,
    .undoName = "Normalize Loudness",
    .command = TCommand::NormalizeLoudness,
    .dialogTemplate = "LOUDNESSDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample& take, TPreparedEffect& out, std::string& error) {
        double factor = 0;
        bool limit = false;
        const double target = v.Number("lufs"), ceiling = v.Number("ceiling-db");
        return PlanLoudness(v.SourceLoudness(), std::nullopt, take, target, ceiling, !v.Flag("no-limit"), factor, limit,
                            &error) &&
               ReadyLoudness(out, target, factor, limit, ceiling);
    },
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        double factor = 0;
        bool limit = false;
        const double target = p.kept.loudnessTarget;
        return PlanLoudness(p.loudness, p.truePeak, take, target, kDefaultCeilingDb, true, factor, limit, nullptr) &&
               ReadyLoudness(out, target, factor, limit, kDefaultCeilingDb);
    },
};
