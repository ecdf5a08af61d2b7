#include "hum_removal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "channel_blocks.h"

namespace {

// Notch sections in series, transposed direct form II, in double.
class TNotchCascade {
public:
    TNotchCascade(const THumRemoval& s, uint32_t rate) {
        for (uint32_t k = 1; k <= s.harmonics + 1 && sections_.size() < kMaxSections; ++k) {
            const double f = s.frequency * k;
            if (f >= 0.45 * rate) break;
            const double w = 2 * std::numbers::pi * f / rate, alpha = std::sin(w) / (2 * s.q);
            const double b0 = 1 / (1 + alpha), b1 = -2 * std::cos(w) / (1 + alpha);
            sections_.push_back({b0, b1, b0, b1, (1 - alpha) / (1 + alpha)});
        }
    }

    // x[0 … n) filtered in place, from rest, in the direction asked. All
    // sections step together, sample by sample, so that their recursions
    // overlap in the processor rather than waiting for each other.
    void Run(double* x, size_t n, bool backwards) const {
        double z1[kMaxSections] = {}, z2[kMaxSections] = {};
        const size_t m = sections_.size();
        const ptrdiff_t step = backwards ? -1 : 1;
        double* p = backwards ? x + n - 1 : x;
        for (size_t j = 0; j < n; ++j, p += step) {
            double v = *p;
            for (size_t k = 0; k < m; ++k) {
                const TSection& s = sections_[k];
                const double y = s.b0 * v + z1[k];
                z1[k] = s.b1 * v - s.a1 * y + z2[k];
                z2[k] = s.b2 * v - s.a2 * y;
                v = y;
            }
            *p = v;
        }
    }

private:
    static constexpr size_t kMaxSections = 11;  // the frequency and ten harmonics
    struct TSection {
        double b0, b1, b2, a1, a2;
    };
    std::vector<TSection> sections_;
};

}  // namespace

bool RemoveHum(TSample& take, const THumRemoval& settings, TProgressToken& progress) {
    TEffectFrame frame(take, progress, "Removing hum");
    if (!frame.Begin()) return false;
    TChannelBlocks blocks(take);
    const uint32_t rate = take.Format().samplesPerSec;
    const TNotchCascade notches(settings, rate);
    // Eight time constants of the narrowest notch: what a filter starting
    // from rest needs before its error is 70 dB down.
    const uint64_t settle = uint64_t(std::ceil(8 * settings.q / (std::numbers::pi * settings.frequency) * rate));
    const uint64_t block = std::max<uint64_t>(8 * settle, 65536);
    const uint64_t from = take.Mark().From(), to = take.Mark().To(), length = take.Length();
    const TRangeCrossFade fade(take, rate / 100);
    std::vector<std::vector<float>> x(size_t(blocks.Count())), done(size_t(blocks.Count()));
    std::vector<double> y1, y2;
    // A block is written once the next one has read the sound before it as it
    // was: the filters settle on the hum that is still there.
    uint64_t pendingAt = from, pendingFrames = 0;
    uint32_t clipped = 0;
    for (uint64_t a = from; a < to;) {
        const uint64_t b = std::min(to, a + block);
        const uint64_t lo = a >= settle ? a - settle : 0, hi = std::min(length, b + settle);
        const size_t n = size_t(hi - lo);
        const bool startShort = a - lo < settle, endShort = hi - b < settle;
        blocks.Read(int64_t(lo), uint32_t(n), x);
        for (int k = 0; k < blocks.Count(); ++k) {
            std::vector<float>& c = x[k];
            y1.assign(c.begin(), c.begin() + n);
            // Where the block reaches the take's start the forward pass has
            // nothing to settle on: the backward pass first removes the hum,
            // so that the forward one, starting from rest, meets none.
            if (startShort) {
                y2 = y1;
                notches.Run(y2.data(), n, true);
                notches.Run(y2.data(), n, false);
            }
            if (!startShort || endShort) {
                notches.Run(y1.data(), n, false);
                notches.Run(y1.data(), n, true);
            }
            for (uint64_t t = a; t < b; ++t) {
                const size_t i = size_t(t - lo);
                double v = y1[i];
                // Both ends short: from the one order to the other across the block.
                if (startShort) v = endShort ? y2[i] + (y1[i] - y2[i]) * double(i) / double(n) : y2[i];
                c[i] += float(v - c[i]) * fade.Weight(t);
            }
        }
        blocks.Write(uint32_t(pendingAt), uint32_t(pendingFrames), done, 0, clipped);
        for (int k = 0; k < blocks.Count(); ++k)
            done[k].assign(x[k].begin() + ptrdiff_t(a - lo), x[k].begin() + ptrdiff_t(b - lo));
        pendingAt = a;
        pendingFrames = b - a;
        a = b;
        if (frame.Halted(uint32_t(a - from), uint32_t(to - from))) return false;
    }
    blocks.Write(uint32_t(pendingAt), uint32_t(pendingFrames), done, 0, clipped);
    take.AddClippedSamples(clipped);
    frame.Finish();
    return true;
}

namespace {

constexpr TEffectOption kHumRemovalOptions[] = {
    Optional(WholeOption("frequency", "50|60", 60, "the mains frequency, 50 or 60 Hz (default 50)"), 50),
    Optional(WholeOption("harmonics", "N", 10, "the harmonics notched above it, 1 … 10 (default 5)"), 5),
    Optional(NumberOption("q", "Q", 1, 200, "each notch's frequency over its width (default 30)"), 30),
};

}  // namespace

constinit const TEffectDescriptor kHumRemovalEffect = {
    .name = "dehum",
    .options = kHumRemovalOptions,
    .undoName = "Hum Removal",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string& error) {
        const THumRemoval settings{double(v.Whole("frequency")), v.Whole("harmonics"), v.Number("q")};
        if ((settings.frequency != 50 && settings.frequency != 60) || settings.harmonics < 1) {
            error = "dehum takes --frequency 50 or 60 and --harmonics 1 … 10";
            return false;
        }
        return Ready(out, [settings](TSample& take, TProgressToken& progress) {
            return RemoveHum(take, settings, progress);
        });
    },
};
