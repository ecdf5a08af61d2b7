#include "normalize.h"

#include <algorithm>
#include <cmath>

#include "core/app_context.h"
#include "core/sample.h"
#include "effect_frame.h"
#include "effect_settings.h"
#include "loudness.h"
#include "range_scan.h"

TAMSORA_SAMPLE_TARGETS bool ApplyGain(TSample& take, double factor, const char* text, TStatusLine* status) {
    TEffectFrame frame(take, status, text);
    if (!frame.Begin()) return false;
    if (!ProcessSelectedSamples(frame, [factor](int, int16_t x) { return int64_t(double(x) * factor); })) return false;
    frame.Finish();
    return true;
}

double PeakGain(int32_t peak, double targetDb) {
    if (peak <= 0) return 0;
    const double target = std::min(32768.0 * std::pow(10.0, targetDb / 20.0), 32767.0);
    return target / peak;
}

double LoudnessGain(double loudness, double targetLufs) {
    if (!std::isfinite(loudness)) return 0;
    return std::pow(10.0, (targetLufs - loudness) / 20.0);
}

namespace {

TEffectOperation GainOperation(double factor, const char* text) {
    return [factor, text](TSample& t, TStatusLine* s) { return ApplyGain(t, factor, text, s); };
}

// The peak the dialog's scan found, or a scan now; false when there is
// nothing to normalize (reported, or with error set for the command line).
bool PeakFactor(const TEffectParameters* p, TSample& take, double targetDb, double& factor, std::string* error) {
    int32_t peak = 0;
    if (p && p->peak) peak = *p->peak;
    else if (!ScanPeak(take, nullptr, peak)) return false;
    factor = PeakGain(peak, targetDb);
    if (factor > 0) return true;
    const char* message = "The marked range is silent: there is nothing to normalize.";
    if (error) *error = message;
    else take.Services().ErrorBox(message, "");
    return false;
}

// As PeakFactor, with the loudness measured before (the dialog's scan, all
// of a file's channels) or a measurement now.
bool LoudnessFactor(std::optional<double> measured, TSample& take, double targetLufs, double& factor,
                    std::string* error) {
    TLoudness loudness;
    if (measured) loudness = {.measured = true, .integrated = *measured};
    else if (!MeasureLoudness(take, false, nullptr, loudness)) return false;
    factor = loudness.measured ? LoudnessGain(loudness.integrated, targetLufs) : 0;
    if (factor > 0) return true;
    const char* message = "The marked range is too short or too quiet to measure its loudness.";
    if (error) *error = message;
    else take.Services().ErrorBox(message, "");
    return false;
}

constexpr const char* kNormalizing = "Normalizing";
constexpr const char* kNormalizingLoudness = "Normalizing loudness";

constexpr TEffectOption kNormalizeOptions[] = {
    Optional(NumberOption("peak-db", "D", -96, 0, "the peak to reach, dBFS"), -1),
};

constexpr TEffectOption kLoudnessOptions[] = {
    Optional(NumberOption("lufs", "L", -70, 0, "the integrated loudness to reach (EBU R128), LUFS"), -23),
};

}  // namespace

constinit const TEffectDescriptor kNormalizeEffect = {
    .name = "normalize",
    .options = kNormalizeOptions,
    .undoName = "Normalize",
    .command = TCommand::Normalize,
    .dialogTemplate = "NORMALIZEDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample& take, TPreparedEffect& out, std::string& error) {
        double factor = 0;
        return PeakFactor(nullptr, take, v.Number("peak-db"), factor, &error) &&
               Ready(out, GainOperation(factor, kNormalizing));
    },
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        double factor = 0;
        return PeakFactor(&p, take, p.kept.normalizePeakDb, factor, nullptr) &&
               Ready(out, GainOperation(factor, kNormalizing));
    },
};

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
