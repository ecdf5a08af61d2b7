#include <cstdlib>

#include "core/memory_block.h"
#include "effect_runner.h"
#include "effect_settings.h"
#include "effect_target.h"
#include "level.h"

namespace {

// The level is |x| summed over the last 500 frames of every selected
// channel together; each sample is scaled by the gain of that level, in
// 1/full scale, which keeps what lies above the threshold at ratio.
class TCompressorKernel {
public:
    static constexpr uint32_t kWindow = 500;

    // fullScale: that of the sample type the blocks hold.
    TCompressorKernel(float threshold, float ratio, int channels, int32_t fullScale)
        : gains_(2 * uint32_t(fullScale + 1) + 1) {
        const int16_t thr = int16_t(int32_t(threshold * float(fullScale)));
        for (int c = 0; c < channels; ++c) rings_[c].Allocate(kWindow);
        // A table of the gain for each level the sum can give, up to two
        // channels at full scale, so that the sample loop divides by no variable.
        if (int32_t* g = gains_.Data()) {
            for (uint32_t level = 0; level < gains_.Count(); ++level) {
                g[level] = fullScale;
                if (int64_t(level) <= thr) continue;
                const int32_t target = int32_t(double(int64_t(level) - thr) * ratio + thr);
                g[level] = int32_t(int64_t(target) * fullScale / int64_t(level));
            }
        }
    }

    // The state in locals over the block: writes into the block cannot reach them.
    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        int32_t* const rings[2] = {rings_[0].Data(), rings_[1].Data()};
        const int32_t* const gains = gains_.Data();
        constexpr int32_t fullScale = TBlock::TFormat::kFullScale;
        int32_t sum = sum_;
        uint32_t slot = slot_;
        const auto compress = [&](int c, auto sample) {
            const int32_t x = sample;
            int32_t* ring = rings[c];
            sum += std::abs(x);
            if (ring) {
                sum -= std::abs(ring[slot]);
                ring[slot] = x;
            }
            return typename TBlock::TFormat::TWide(gains[uint32_t(sum) / kWindow]) * x / fullScale;
        };
        EachSample(block, clipped, [&](uint32_t i) { slot = i % kWindow; }, compress);
        sum_ = sum;
        slot_ = slot;
    }

private:
    TLongRing rings_[2];
    TBlock<int32_t> gains_;
    int32_t sum_ = 0;
    uint32_t slot_ = 0;
};

}  // namespace

bool Compress(TEffectTarget target, float threshold, float ratio, TProgressToken& progress) {
    return target.Run(progress, "Compressing", [&](auto& frame) {
        if (!frame.Begin()) return false;
        // 8- and 16-bit samples share the 16-bit domain.
        TCompressorKernel kernel(threshold, ratio, frame.Format().channels, TPcm16::kFullScale);
        if (!RunKernel(frame, kernel)) return false;
        frame.Finish();
        return true;
    });
}

namespace {

TEffectOperation CompressOperation(float threshold, float ratio) {
    return [threshold, ratio](TSample& t, TProgressToken& p) { return Compress(t, threshold, ratio, p); };
}

constexpr TEffectOption kCompressOptions[] = {
    NumberOption("threshold", "T", 1e-9, 1, "the threshold, a fraction of full scale"),
    NumberOption("ratio", "R", 0, 1, "how much of the level above the threshold remains"),
};

}  // namespace

constinit const TEffectDescriptor kCompressEffect = {
    .name = "compress",
    .options = kCompressOptions,
    .undoName = "Compress",
    .command = TCommand::Compressor,
    .dialogTemplate = "COMPRESSORDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, CompressOperation(float(v.Number("threshold")), float(v.Number("ratio"))));
    },
    .fromSettings = [](const TEffectParameters& p, TSample&, TPreparedEffect& out) {
        return Ready(out, CompressOperation(p.threshold, p.ratio));
    },
};
