#include "level.h"

#include "effect_runner.h"
#include "effect_settings.h"
#include "effect_target.h"

namespace {

// Each sample x becomes trunc(x × percent ÷ 100).
struct TVolumeKernel {
    int32_t percent;

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) const {
        const int32_t p = percent;
        EachSample(block, clipped, [p](int, auto x) { return x * p / 100; });
    }
};

}  // namespace

TAMSORA_SAMPLE_TARGETS bool AdjustVolume(TEffectTarget target, uint16_t percent, TProgressToken& progress) {
    return target.Run(progress, "Adjusting volume",
                      [&](auto& frame) { return ApplyKernel(frame, TVolumeKernel{percent}); });
}

uint16_t VolumePercent(float factor) { return uint16_t(factor * 100.0f); }

namespace {

TEffectOperation VolumeOperation(uint16_t percent) {
    return [percent](TSample& t, TProgressToken& p) { return AdjustVolume(t, percent, p); };
}

constexpr TEffectOption kVolumeOptions[] = {
    WholeOption("percent", "P", UINT16_MAX, "the new level in percent of the old"),
};

}  // namespace

constinit const TEffectDescriptor kVolumeEffect = {
    .name = "volume",
    .options = kVolumeOptions,
    .undoName = "Volume Adjust",
    .command = TCommand::Volume,
    .dialogTemplate = "VOLUMEDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, VolumeOperation(uint16_t(v.Whole("percent"))));
    },
    .fromSettings = [](const TEffectParameters& p, TSample&, TPreparedEffect& out) {
        return Ready(out, VolumeOperation(VolumePercent(p.volumeFactor)));
    },
};
