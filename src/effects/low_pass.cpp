#include "biquad.h"
#include "effect_settings.h"
#include "effect_target.h"
#include "equalizer.h"

namespace {

// Each selected channel through a Butterworth section of its own.
struct TLowPassKernel {
    TLowPass filters[2];

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        EachSample(block, clipped, [&](int c, auto x) { return filters[c].Process(x); });
    }
};

// Built for the processors the filters gain on (biquad.h); called only from
// this file, since another file's call of a function built this way does
// not link with every compiler.
TAMSORA_FILTER_TARGETS bool FilterLowPass(TEffectTarget target, int32_t cutoff, TProgressToken& progress) {
    return target.Run(progress, "Filtering", [&](auto& frame) {
        // In the kernel, on this stack, where no write into the store's window can reach them.
        const TLowPass filter(int32_t(frame.Format().samplesPerSec), cutoff);
        return ApplyKernel(frame, TLowPassKernel{{filter, filter}});
    });
}

}  // namespace

bool LowPass(TEffectTarget target, int32_t cutoff, TProgressToken& progress) {
    return FilterLowPass(target, cutoff, progress);
}

namespace {

constexpr TEffectOption kLowPassOptions[] = {
    WholeOption("cutoff", "HZ", INT32_MAX, "the cutoff frequency in Hz"),
};

}  // namespace

constinit const TEffectDescriptor kLowPassEffect = {
    .name = "lowpass",
    .options = kLowPassOptions,
    .undoName = "Low Pass",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        const int32_t cutoff = int32_t(v.Whole("cutoff"));
        return Ready(out, [cutoff](TSample& t, TProgressToken& p) { return LowPass(t, cutoff, p); });
    },
};
