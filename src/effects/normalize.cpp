#include "normalize.h"

#include <algorithm>
#include <cmath>

#include "core/app_context.h"
#include "core/sample.h"
#include "effect_runner.h"
#include "effect_settings.h"
#include "range_scan.h"

namespace {

// Each sample x becomes trunc(x × factor).
struct TGainKernel {
    double factor;

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) const {
        const double f = factor;
        using TWide = typename TBlock::TFormat::TWide;
        EachSample(block, clipped, [f](int, auto x) { return TWide(double(x) * f); });
    }
};

}  // namespace

TAMSORA_SAMPLE_TARGETS bool ApplyGain(TEffectTarget target, double factor, const char* text,
                                      TProgressToken& progress) {
    return target.Run(progress, text, [&](auto& frame) { return ApplyKernel(frame, TGainKernel{factor}); });
}

double PeakGain(int32_t peak, double targetDb) {
    if (peak <= 0) return 0;
    // The cap matters near 0 dBFS: a peak of 32768 with target 0 gives 32767 / 32768, so a sample
    // of -32768 becomes -32767.
    const double target = std::min(32768.0 * std::pow(10.0, targetDb / 20.0), 32767.0);
    return target / peak;
}

TEffectOperation GainOperation(double factor, const char* text) {
    return [factor, text](TSample& t, TProgressToken& p) { return ApplyGain(t, factor, text, p); };
}

bool RefuseGain(TMessages& messages, const char* message, std::string* error) {
    if (error) *error = message;
    else messages.ErrorBox(message, "");
    return false;
}

namespace {

// The peak the dialog's scan found, or a scan now; false when there is
// nothing to normalize (reported, or with error set for the command line).
bool PeakFactor(const TEffectParameters* p, TSample& take, double targetDb, double& factor, std::string* error) {
    int32_t peak = 0;
    if (p && p->peak) peak = *p->peak;
    else if (!ScanPeak(take, nullptr, peak)) return false;
    factor = PeakGain(peak, targetDb);
    return factor > 0 || RefuseGain(take.Services(), "The marked range is silent: there is nothing to normalize.", error);
}

constexpr const char* kNormalizing = "Normalizing";

constexpr TEffectOption kNormalizeOptions[] = {
    Optional(NumberOption("peak-db", "D", -96, 0, "the peak to reach, dBFS"), -1),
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
        // Without dialog parameters the range is scanned here, and the factor is fixed before the
        // operation is built.
        return PeakFactor(nullptr, take, v.Number("peak-db"), factor, &error) &&
               Ready(out, GainOperation(factor, kNormalizing));
    },
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        double factor = 0;
        // A null error sends the silent-range message to an error box.
        return PeakFactor(&p, take, p.kept.normalizePeakDb, factor, nullptr) &&
               Ready(out, GainOperation(factor, kNormalizing));
    },
};

