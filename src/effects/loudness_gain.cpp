#include <cmath>
#include <optional>

#include "effect_settings.h"
#include "loudness.h"
#include "normalize.h"

double LoudnessGain(double loudness, double targetLufs) {
    if (!std::isfinite(loudness)) return 0;
    return std::pow(10.0, (targetLufs - loudness) / 20.0);
}

namespace {

// The loudness measured before (the dialog's scan, all of a file's
// channels), or a measurement now; false when it cannot be brought to the
// target (reported, or with error set for the command line).
bool LoudnessFactor(std::optional<double> measured, TSample& take, double targetLufs, double& factor,
                    std::string* error) {
    TLoudness loudness;
    if (measured) loudness = {.measured = true, .integrated = *measured};
    else if (!MeasureLoudness(take, false, nullptr, loudness)) return false;
    factor = loudness.measured ? LoudnessGain(loudness.integrated, targetLufs) : 0;
    return factor > 0 ||
           RefuseGain(take.Services(), "The marked range is too short or too quiet to measure its loudness.", error);
}

constexpr const char* kNormalizingLoudness = "Normalizing loudness";

constexpr TEffectOption kLoudnessOptions[] = {
    Optional(NumberOption("lufs", "L", -70, 0, "the integrated loudness to reach (EBU R128), LUFS"), -23),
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
        return LoudnessFactor(v.SourceLoudness(), take, v.Number("lufs"), factor, &error) &&
               Ready(out, GainOperation(factor, kNormalizingLoudness));
    },
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        double factor = 0;
        return LoudnessFactor(p.loudness, take, p.kept.loudnessTarget, factor, nullptr) &&
               Ready(out, GainOperation(factor, kNormalizingLoudness));
    },
};
