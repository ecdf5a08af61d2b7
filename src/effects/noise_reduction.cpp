#include "noise_reduction.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "channel_blocks.h"
#include "real_fft.h"

namespace {

// A bin is fully open this many times above the threshold; between the two
// its gain rises smoothly from the floor, so that no bin jumps on and off.
constexpr double kOpenAbove = 2;

class TNoiseGate {
public:
    TNoiseGate(const TNoiseProfile& profile, const TChannelBlocks& blocks, const TNoiseReduction& s, uint32_t hop)
        : bins_(profile.size / 2 + 1), noise_(bins_, 0.0f), level_(bins_, 0.0f), smoothed_(bins_, 0.0f),
          gain_(bins_, 1.0f), bands_(s.smoothingBands), floor_(float(std::pow(10.0, -s.reductionDb / 20))),
          threshold_(float(std::pow(10.0, s.sensitivityDb / 10))),
          attack_(float(Coefficient(s.attackMs, hop, profile.rate))),
          release_(float(Coefficient(s.releaseMs, hop, profile.rate))) {
        for (int k = 0; k < blocks.Count(); ++k) {
            const std::vector<float>& p = profile.Channel(blocks.Channel(k));
            for (uint32_t b = 0; b < bins_; ++b) noise_[b] += p[b];
        }
        for (float& n : noise_) n = std::max(n, 1e-12f);
    }

    // The gains of a frame from the powers of its channels' bins, summed.
    const std::vector<float>& Gains(const std::vector<float>& power) {
        for (uint32_t b = 0; b < bins_; ++b) level_[b] = power[b] / noise_[b];
        // The mean over ±bands bins, through a running sum.
        double sum = 0;
        const uint32_t reach = std::min(bands_, bins_ - 1);
        for (uint32_t b = 0; b <= reach; ++b) sum += level_[b];
        for (uint32_t b = 0; b < bins_; ++b) {
            const uint32_t low = b >= reach ? b - reach : 0, high = std::min(bins_ - 1, b + reach);
            const float mean = float(sum / double(high - low + 1));
            if (b + reach + 1 < bins_) sum += level_[b + reach + 1];
            if (b >= reach) sum -= level_[b - reach];
            float& s = smoothed_[b];
            const float a = mean > s ? attack_ : release_;
            s = a * s + (1 - a) * mean;
            const float open = std::clamp((s / threshold_ - 1) / float(kOpenAbove - 1), 0.0f, 1.0f);
            gain_[b] = floor_ + (1 - floor_) * open;
        }
        return gain_;
    }

private:
    // The one-pole coefficient that follows a change in ms, a step a hop.
    static double Coefficient(double ms, uint32_t hop, uint32_t rate) {
        if (ms <= 0) return 0;
        return std::exp(-double(hop) / (ms / 1000 * rate));
    }

    uint32_t bins_;
    std::vector<float> noise_, level_, smoothed_, gain_;
    uint32_t bands_;
    float floor_, threshold_, attack_, release_;
};

}  // namespace

bool ReduceNoise(TSample& take, const TNoiseProfile& profile, const TNoiseReduction& settings,
                 TProgressToken& progress) {
    TEffectFrame frame(take, progress, "Reducing noise");
    if (profile.rate != take.Format().samplesPerSec) {
        frame.Error("The noise profile was learned at " + std::to_string(profile.rate) + " Hz, the take has " +
                    std::to_string(take.Format().samplesPerSec) + " Hz.");
        return false;
    }
    if (!frame.Begin()) return false;
    TChannelBlocks blocks(take);
    const int nc = blocks.Count();
    const uint32_t n = profile.size, hop = n / kNoiseFrameOverlap;
    const uint64_t from = take.Mark().From(), to = take.Mark().To(), len = to - from;
    TRealFft fft(n);
    const std::vector<float> window = HannWindow(n);
    TNoiseGate gate(profile, blocks, settings, hop);
    const TRangeCrossFade fade(take, hop);
    // Hann analysis and synthesis at a hop of n / 4 sum to 3/2 at every sample.
    const float scale = 1.0f / 1.5f;
    std::vector<std::vector<float>> in(nc, std::vector<float>(n)), sum(nc, std::vector<float>(n, 0.0f));
    std::vector<std::vector<std::complex<float>>> bins(nc, std::vector<std::complex<float>>(fft.Bins()));
    std::vector<std::vector<float>> out(nc, std::vector<float>(hop));
    std::vector<float> windowed(n), power(fft.Bins());
    uint32_t clipped = 0;
    // Frame f covers [f, f + n); the first one ends a hop into the range, so
    // that every frame of the range is covered by four.
    int64_t f = int64_t(from) - int64_t(n - hop);
    blocks.Read(f, n, in);
    for (; f < int64_t(to); f += hop) {
        std::fill(power.begin(), power.end(), 0.0f);
        for (int k = 0; k < nc; ++k) {
            for (uint32_t i = 0; i < n; ++i) windowed[i] = in[k][i] * window[i];
            fft.Forward(windowed.data(), bins[k].data());
            for (uint32_t b = 0; b < fft.Bins(); ++b) power[b] += std::norm(bins[k][b]);
        }
        const std::vector<float>& gains = gate.Gains(power);
        for (int k = 0; k < nc; ++k) {
            for (uint32_t b = 0; b < fft.Bins(); ++b) bins[k][b] *= gains[b];
            fft.Inverse(bins[k].data(), windowed.data());
            for (uint32_t i = 0; i < n; ++i) sum[k][i] += windowed[i] * window[i];
        }
        // Frames [f, f + hop) are complete: no later frame reaches them.
        const int64_t first = std::max<int64_t>(f, int64_t(from));
        const int64_t last = std::min<int64_t>(f + hop, int64_t(to));
        if (first < last) {
            for (int k = 0; k < nc; ++k) {
                for (int64_t t = first; t < last; ++t) {
                    const float x = in[k][size_t(t - f)];
                    const float y = sum[k][size_t(t - f)] * scale;
                    out[k][size_t(t - first)] = x + (y - x) * fade.Weight(uint64_t(t));
                }
            }
            blocks.Write(uint32_t(first), uint32_t(last - first), out, 0, clipped);
        }
        for (int k = 0; k < nc; ++k) {
            std::copy(sum[k].begin() + hop, sum[k].end(), sum[k].begin());
            std::fill(sum[k].end() - hop, sum[k].end(), 0.0f);
            std::copy(in[k].begin() + hop, in[k].end(), in[k].begin());
        }
        blocks.Read(f + n, hop, in, n - hop);
        if (frame.Halted(uint32_t(std::max<int64_t>(0, f + hop - int64_t(from))), uint32_t(len))) return false;
    }
    take.AddClippedSamples(clipped);
    frame.Finish();
    return true;
}

namespace {

constexpr TEffectOption kNoiseReductionOptions[] = {
    FileOption("profile", "PROFILE", "the noise profile (tamsora-cli noise-profile)"),
    Optional(NumberOption("reduction", "DB", 0, 48, "how far the noise is lowered, dB (default 12)"), 12),
    Optional(NumberOption("sensitivity", "DB", 0, 24,
                          "how far above the noise a bin must be to pass, dB (default 6)"),
             6),
    Optional(WholeOption("smoothing", "BANDS", 24, "bins each side that a bin's level is averaged with (default 3)"),
             3),
    Optional(NumberOption("attack-ms", "MS", 0, 1000, "how fast a bin opens, ms (default 20)"), 20),
    Optional(NumberOption("release-ms", "MS", 0, 5000, "how fast a bin closes, ms (default 100)"), 100),
};

}  // namespace

constinit const TEffectDescriptor kNoiseReductionEffect = {
    .name = "denoise",
    .options = kNoiseReductionOptions,
    .undoName = "Noise Reduction",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string& error) {
        TNoiseProfile profile;
        if (!ReadNoiseProfile(v.Text("profile"), profile, error)) return false;
        const TNoiseReduction settings{v.Number("reduction"), v.Number("sensitivity"), v.Whole("smoothing"),
                                       v.Number("attack-ms"), v.Number("release-ms")};
        return Ready(out, [profile = std::move(profile), settings](TSample& take, TProgressToken& progress) {
            return ReduceNoise(take, profile, settings, progress);
        });
    },
};
