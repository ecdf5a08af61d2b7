#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "effect_runner.h"
#include "effect_target.h"
#include "level.h"
#include "sample_format.h"

namespace {

// A look-ahead limiter over the selected channels, linked: frame n needs
// the gain need(n) = min(1, ceiling ÷ its largest |sample|). The gain
// applied is the average of m over the kLookAhead + 1 frames up to n, where
// m(k) is the least need over frames k … k + kLookAhead (frames outside the
// run need 1): each of those windows holds n, so every term is at most
// need(n) and no sample passes the ceiling, and a peak is approached in a
// straight ramp over the look-ahead. After a peak the gain returns towards
// 1 no faster than the release allows. Scaled samples are rounded, and
// held at the largest whole value within the ceiling.
class TLimiterKernel {
public:
    static constexpr uint32_t kLookAhead = 256;  // frames: 5.8 ms at 44.1 kHz
    static constexpr uint32_t kReach = kLookAhead + 1;

    // ceiling: the largest |sample| let through; release: the part of the
    // way back to 1 the gain may go each frame; frames: the run's length.
    TLimiterKernel(double ceiling, double release, uint32_t frames)
        : ceiling_(ceiling), ceilingWhole_(std::floor(ceiling)), release_(release), frames_(frames),
          minima_(kLookAhead + 2), terms_(kLookAhead + 1, 1.0) {}

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        using S = typename TBlock::TFormat;
        if (block.index == 0) {
            // The terms of the frames before the run, whose windows reach into it.
            for (uint32_t back = kLookAhead; back > 0; --back) {
                Take(block, 0, kLookAhead - back);
                AddTerm(count_ ? minima_[head_].need : 1.0);
            }
        }
        uint32_t limited = 0;
        for (uint32_t j = 0; j < block.frames; ++j) {
            const uint64_t n = uint64_t(block.index) + j;
            Take(block, j, n + kLookAhead);
            while (minima_[head_].frame < n) head_ = Next(head_), --count_;
            AddTerm(minima_[head_].need);
            const double average = 1 - (below_ == 0 ? 0 : deficit_ / double(terms_.size()));
            gain_ = std::min(average, gain_ + (1 - gain_) * release_);
            for (int c = 0; c < TBlock::Channels(); ++c) {
                if (!block.Writes(c)) continue;
                const double y = std::clamp(std::round(double(block.Load(j, c)) * gain_), -ceilingWhole_, ceilingWhole_);
                block.Store(j, c, S::Limit(typename S::TWide(y), limited));
            }
        }
        clipped += limited;
    }

private:
    struct TMinimum {
        uint64_t frame;
        double need;
    };

    size_t Next(size_t i) const { return i + 1 == minima_.size() ? 0 : i + 1; }

    // The needs of the frames up to last come in, read from the block
    // (frame j of it is frame `index + j` of the run).
    template <class TBlock>
    void Take(const TBlock& block, uint32_t j, uint64_t last) {
        const uint64_t here = uint64_t(block.index) + j;
        for (; next_ <= last; ++next_) Push(next_, next_ < frames_ ? Need(block, j + uint32_t(next_ - here)) : 1.0);
    }

    // need of frame j of the block (within its reach; past it, as past the run, 1).
    template <class TBlock>
    double Need(const TBlock& block, uint32_t j) const {
        if (j >= block.reach) return 1.0;
        int32_t peak = 0;
        for (int c = 0; c < TBlock::Channels(); ++c)
            if (block.Writes(c)) peak = std::max(peak, std::abs(int32_t(block.Load(j, c))));
        return peak > ceiling_ ? ceiling_ / peak : 1.0;
    }

    // The least needs ahead: frames in order, each need less than those
    // before it.
    void Push(uint64_t frame, double need) {
        while (count_ > 0 && minima_[(head_ + count_ - 1) % minima_.size()].need >= need) --count_;
        minima_[(head_ + count_) % minima_.size()] = {frame, need};
        ++count_;
    }

    // The sum of 1 − m over the terms, and how many of them lie below 1:
    // none, and the average is exactly 1, whatever the sum's rounding left.
    void AddTerm(double m) {
        const double old = terms_[slot_];
        below_ += int(m < 1) - int(old < 1);
        deficit_ += (1 - m) - (1 - old);
        terms_[slot_] = m;
        slot_ = slot_ + 1 == terms_.size() ? 0 : slot_ + 1;
    }

    double ceiling_, ceilingWhole_;
    double release_;
    uint32_t frames_;
    std::vector<TMinimum> minima_;
    size_t head_ = 0, count_ = 0;
    uint64_t next_ = 0;          // the next frame whose need comes in
    std::vector<double> terms_;  // m of the last kLookAhead + 1 frames
    size_t slot_ = 0;
    double deficit_ = 0;
    int below_ = 0;
    double gain_ = 1;
};

}  // namespace

bool Limit(TEffectTarget target, double ceilingDb, double releaseMs, TProgressToken& progress) {
    return target.Run(progress, "Limiting", [&](auto& frame) {
        // 8- and 16-bit samples share the 16-bit domain.
        const double ceiling = std::min<double>(TPcm16::kFullScale, 32768.0 * std::pow(10.0, ceilingDb / 20));
        const double releaseFrames = std::max(1.0, releaseMs / 1000 * frame.Format().samplesPerSec);
        TLimiterKernel kernel(ceiling, 1 - std::exp(-1 / releaseFrames), frame.To() - frame.From());
        return ApplyKernel(frame, kernel);
    });
}

namespace {

constexpr TEffectOption kLimiterOptions[] = {
    NumberOption("ceiling-db", "D", -96, 0, "the level no sample passes, dBFS"),
    Optional(NumberOption("release-ms", "MS", 1, 10000, "how fast the gain comes back after a peak, ms"), 50),
};

}  // namespace

constinit const TEffectDescriptor kLimiterEffect = {
    .name = "limit",
    .options = kLimiterOptions,
    .undoName = "Limit",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        const double ceilingDb = v.Number("ceiling-db"), releaseMs = v.Number("release-ms");
        return Ready(out, [=](TSample& t, TProgressToken& p) { return Limit(t, ceilingDb, releaseMs, p); });
    },
};
