#include "core/pump_interval.h"
#include "dc_blocker.h"
#include "effect_runner.h"
#include "effect_target.h"
#include "level.h"

template <class S, int kChannels>
void TDcBlocker::ProcessSpan(uint8_t* first, uint32_t frames, uint32_t& clipped) {
    constexpr uint32_t kAlign = S::kBytes * kChannels;
    int32_t* ring = ring_.Data();
    int32_t x[kPumpFrames], sums[kPumpFrames];
    typename S::TValue y[kPumpFrames];
    int32_t sum = sum_;
    uint32_t at = n_;
    for (uint32_t j = 0; j < frames; ++j) {
        x[j] = S::Load(first + j * kAlign);
        if (ring) {
            sum -= ring[at];
            ring[at] = x[j];
            sum += x[j];
            at = at + 1 == kLength ? 0 : at + 1;
        }
        sums[j] = sum;
    }
    sum_ = sum;
    n_ = at;
    uint32_t limited = 0;
    for (uint32_t j = 0; j < frames; ++j) y[j] = S::Limit(ring ? x[j] - sums[j] / int32_t(kLength) : x[j], limited);
    for (uint32_t j = 0; j < frames; ++j) S::Store(first + j * kAlign, y[j]);
    clipped += limited;
}

namespace {

// Each selected channel through a blocker of its own, channel by channel
// over the block.
struct TDcKernel {
    // In the kernel, on the caller's stack, where no write into the store's
    // window can reach them, so that their sums stay in registers.
    TDcBlocker blockers[2];

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        for (int c = 0; c < TBlock::Channels(); ++c)
            if (block.Writes(c))
                blockers[c].template ProcessSpan<typename TBlock::TFormat, TBlock::Channels()>(block.At(0, c),
                                                                                                block.frames, clipped);
    }
};

}  // namespace

TAMSORA_SAMPLE_TARGETS bool RemoveDcOffset(TEffectTarget target, TProgressToken& progress) {
    return target.Run(progress, "Correcting DC error", [&](auto& frame) {
        TDcKernel kernel;
        return ApplyKernel(frame, kernel);
    });
}

namespace {

bool RunDcOffset(TSample& take, TProgressToken& progress) { return RemoveDcOffset(take, progress); }

}  // namespace

constinit const TEffectDescriptor kDcOffsetEffect = {
    .name = "dc",
    .undoName = "DC Correction",
    .command = TCommand::DcOffset,
    .fromOptions = [](const TEffectValues&, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, RunDcOffset);
    },
    .fromSettings = [](const TEffectParameters&, TSample&, TPreparedEffect& out) { return Ready(out, RunDcOffset); },
};
