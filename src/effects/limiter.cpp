#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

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
// 1 no faster than the release allows. Scaled samples are held within the
// largest value within the ceiling that the samples can hold, then rounded.
class TLimiterKernel {
public:
    static constexpr uint32_t kLookAhead = 256;  // frames: 5.8 ms at 44.1 kHz
    static constexpr uint32_t kReach = kLookAhead + 1;

    // ceiling: the largest |sample| let through; release: the part of the
    // way back to 1 the gain may go each frame; frames: the run's length.
    TLimiterKernel(double ceiling, double release, uint32_t frames)
        : ceiling_(ceiling), release_(release), frames_(frames) {
        terms_.fill(1.0);
    }

    // The state in a local over the block, where the writes into the block
    // cannot reach it.
    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        using S = typename TBlock::TFormat;
        // The largest |value| within the ceiling that the samples hold.
        const double bound = std::floor(ceiling_ / S::kStep) * S::kStep;
        TState s = state_;
        if (block.index == 0) {
            // The terms of the frames before the run, whose windows reach into it.
            for (uint32_t back = kLookAhead; back > 0; --back) {
                Take(s, block, 0, kLookAhead - back);
                AddTerm(s, s.count ? minima_[s.head].need : 1.0);
            }
        }
        uint32_t limited = 0;
        for (uint32_t j = 0; j < block.frames; ++j) {
            const uint64_t n = uint64_t(block.index) + j;
            Take(s, block, j, n + kLookAhead);
            while (minima_[s.head].frame < n) s.head = (s.head + 1) & kRingMask, --s.count;
            AddTerm(s, minima_[s.head].need);
            const double average = 1 - (s.below == 0 ? 0 : s.deficit / double(kTerms));
            s.gain = std::min(average, s.gain + (1 - s.gain) * release_);
            for (int c = 0; c < TBlock::Channels(); ++c) {
                if (!block.Writes(c)) continue;
                const double y = std::clamp(double(block.Load(j, c)) * s.gain, -bound, bound);
                block.Store(j, c, S::Limit(S::Round(y), limited));
            }
        }
        state_ = s;
        clipped += limited;
    }

private:
    static constexpr size_t kRing = 512;  // at least kLookAhead + 2, a power of two
    static constexpr size_t kRingMask = kRing - 1;
    static constexpr size_t kTerms = kLookAhead + 1;
    static_assert(kRing >= kLookAhead + 2 && (kRing & kRingMask) == 0);

    struct TMinimum {
        uint64_t frame;
        double need;
    };
    struct TState {
        size_t head = 0, count = 0;  // of the least needs ahead
        uint64_t next = 0;           // the next frame whose need comes in
        size_t slot = 0;             // of the oldest term
        double deficit = 0;          // the sum of 1 − m over the terms
        int below = 0;               // the terms below 1
        double gain = 1;
    };

    // The needs of the frames up to last come in, read from the block
    // (frame j of it is frame `index + j` of the run).
    template <class TBlock>
    void Take(TState& s, const TBlock& block, uint32_t j, uint64_t last) {
        const uint64_t here = uint64_t(block.index) + j;
        for (; s.next <= last; ++s.next) Push(s, s.next, s.next < frames_ ? Need(block, j + uint32_t(s.next - here)) : 1.0);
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

    // The least needs ahead: frames in order, each need less than those before it.
    void Push(TState& s, uint64_t frame, double need) {
        while (s.count > 0 && minima_[(s.head + s.count - 1) & kRingMask].need >= need) --s.count;
        minima_[(s.head + s.count) & kRingMask] = {frame, need};
        ++s.count;
    }

    // With no term below 1 the average is exactly 1, whatever the sum's rounding left.
    void AddTerm(TState& s, double m) {
        const double old = terms_[s.slot];
        s.below += int(m < 1) - int(old < 1);
        s.deficit += (1 - m) - (1 - old);
        terms_[s.slot] = m;
        s.slot = s.slot + 1 == kTerms ? 0 : s.slot + 1;
    }

    double ceiling_;
    double release_;
    uint32_t frames_;
    std::array<TMinimum, kRing> minima_{};
    std::array<double, kTerms> terms_;  // m of the last kLookAhead + 1 frames
    TState state_;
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
