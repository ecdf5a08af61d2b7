#include "level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "effect_frame.h"
#include "effect_settings.h"

TAMSORA_SAMPLE_TARGETS bool AdjustVolume(TSample& take, uint16_t percent, TStatusLine* status) {
    TEffectFrame frame(take, status, "Adjusting volume");
    if (!frame.Begin()) return false;
    const int32_t p = percent;
    if (!ProcessSelectedSamples(frame, [p](int, int16_t x) { return x * p / 100; })) return false;
    frame.Finish();
    return true;
}

namespace {

// The fade's gain for d of len frames, in 1/65535. The exponential curve
// steps from one frame's value to the next by a constant factor and is
// anchored by the exact formula every 1024 frames, or wherever the stepped
// value lies too near a whole number for its truncation to be certain; the
// result is the exact formula's.
class TFadeCurve {
public:
    TFadeCurve(uint32_t len, bool linear)
        : len_(len), threshold_(uint32_t(len * 0.2)), linear_(linear), step_(std::pow(10.0, 2.5 / len)) {}

    uint16_t Gain(uint32_t d) {
        const double part = double(d) / double(len_);
        if (linear_) return uint16_t(part * 65535);
        double v;
        if (d == lastD_ + 1 && steps_ < kAnchorFrames) {
            v = lastV_ * step_;
        } else if (d + 1 == lastD_ && steps_ < kAnchorFrames) {
            v = lastV_ / step_;
        } else {
            v = Exact(part);
            steps_ = 0;
        }
        ++steps_;
        if (std::abs(v - std::round(v)) < kGuard) v = Exact(part);
        lastD_ = d;
        lastV_ = v;
        uint16_t g = uint16_t(v);
        if (d < threshold_) g = uint16_t(double(d) / double(threshold_) * g);
        return g;
    }

private:
    static constexpr uint32_t kAnchorFrames = 1024;
    // Far above the stepping's error over 1024 frames (about 1e−11).
    static constexpr double kGuard = 1e-7;
    static double Exact(double part) { return std::pow(10.0, -2.5 * (1.0 - part)) * 65535; }

    uint32_t len_;
    uint32_t threshold_;
    bool linear_;
    double step_;  // 10^(2.5 ÷ len): from one frame's value to the next
    uint32_t lastD_ = UINT32_MAX - 1;
    double lastV_ = 0;
    uint32_t steps_ = 0;
};

}  // namespace

TAMSORA_SAMPLE_TARGETS bool Fade(TSample& take, int16_t direction, int16_t linear, TStatusLine* status) {
    TEffectFrame frame(take, status, "Calculating fade");
    if (!frame.Begin()) return false;
    const uint32_t start = take.Mark().From();
    const uint32_t end = take.Mark().To();
    TFadeCurve curve(end - start, linear != 0);
    int32_t g = 0;
    const auto gainOfFrame = [&](uint32_t i) { g = curve.Gain(direction == kFadeOut ? end - i : i - start); };
    if (!ProcessSelectedSamples(frame, gainOfFrame, [&g](int, int16_t x) { return int16_t(x * g / 65535); }))
        return false;
    frame.Finish();
    return true;
}

template <int kBytes, int kChannels>
void TDcBlocker::ProcessSpan(uint8_t* first, uint32_t frames, uint32_t& clipped) {
    constexpr uint32_t kAlign = kBytes * kChannels;
    int32_t* ring = ring_.Data();
    int32_t x[kPumpFrames], sums[kPumpFrames];
    int16_t y[kPumpFrames];
    int32_t sum = sum_;
    uint32_t at = n_;
    for (uint32_t j = 0; j < frames; ++j) {
        x[j] = DecodeSample<kBytes>(first + j * kAlign);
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
    for (uint32_t j = 0; j < frames; ++j)
        y[j] = TSample::ClampCounting(ring ? x[j] - sums[j] / int32_t(kLength) : x[j], limited);
    for (uint32_t j = 0; j < frames; ++j) EncodeSample<kBytes>(first + j * kAlign, y[j]);
    clipped += limited;
}

TAMSORA_SAMPLE_TARGETS bool RemoveDcOffset(TSample& take, TStatusLine* status) {
    TEffectFrame frame(take, status, "Correcting DC error");
    if (!frame.Begin()) return false;
    // On the stack, where no write into the store's window can reach them,
    // so that their sums stay in registers.
    TDcBlocker blockers[2];
    const auto span = [&]<int kBytes, int kChannels>(int c, uint8_t* first, uint32_t frames, uint32_t& clipped) {
        blockers[c].ProcessSpan<kBytes, kChannels>(first, frames, clipped);
    };
    if (!ProcessSelectedChannels(frame, [&](int c, int16_t x) { return blockers[c].Process(x); }, span))
        return false;
    frame.Finish();
    return true;
}

namespace {

// Reverse works in rounds: a round reads a stretch of one store window at
// each end of the range and writes both back mirrored while the next round is
// read, so that reads and writes keep to their own cache windows.
struct TReverseRound {
    uint32_t q0 = 0;         // first swap of the round
    uint32_t n = 0;          // swaps in the round
    uint32_t backStart = 0;  // first frame of the mirrored stretch
    std::vector<int16_t> front, back;
};

void WriteRound(TSample& take, const TChannelList& channels, uint32_t start, const TReverseRound& r) {
    WriteChannels(take, channels, start + r.q0, r.n, r.back.data(), true);
    WriteChannels(take, channels, r.backStart, r.n, r.front.data(), true);
}

}  // namespace

// The progress points (q a multiple of kPumpFrames) come while a round is read. A
// halt there still writes the round read before it, so every round is
// either complete or untouched.
bool Reverse(TSample& take, TStatusLine* status) {
    TEffectFrame frame(take, status, "Reversing");
    if (!frame.Begin()) return false;
    const TChannelList channels(take);
    const int nc = channels.count;
    const uint32_t start = take.Mark().From();
    const uint32_t len = take.Mark().Length();
    const uint32_t half = len / 2;
    const uint32_t size = TDataStore::kWindowBytes / take.BlockAlign();
    TReverseRound rounds[2];
    for (TReverseRound& r : rounds) r.front.resize(size_t(size) * nc), r.back.resize(size_t(size) * nc);
    bool pending = false;
    int next = 0;
    for (uint32_t q0 = 0; q0 < half; q0 += size) {
        TReverseRound& r = rounds[next];
        r.q0 = q0;
        r.n = std::min(size, half - q0);
        r.backStart = start + len - q0 - r.n;
        bool halted = false;
        for (uint32_t j = 0; j < r.n && !halted;) {
            const uint32_t q = q0 + j;
            if (q % kPumpFrames != 0) {
                // Up to the next progress point, through the store's window.
                const uint32_t m = std::min(r.n - j, kPumpFrames - q % kPumpFrames);
                ReadChannels(take, channels, start + q, m, &r.front[size_t(j) * nc]);
                j += m;
                continue;
            }
            for (int k = 0; k < nc && !halted; ++k) {
                r.front[size_t(j) * nc + k] = take.ReadSample(start + q, channels.channel[k]);
                frame.ShowProgress(q, half);
                halted = take.Services().PumpOne(take.TakeNumber());
            }
            ++j;
        }
        if (!halted) ReadChannels(take, channels, r.backStart, r.n, r.back.data());
        if (pending) WriteRound(take, channels, start, rounds[1 - next]);
        if (halted) return false;
        pending = true;
        next = 1 - next;
    }
    if (pending) WriteRound(take, channels, start, rounds[1 - next]);
    frame.Finish();
    return true;
}

bool Compress(TSample& take, float threshold, float ratio, TStatusLine* status) {
    TEffectFrame frame(take, status, "Compressing");
    if (!frame.Begin()) return false;
    constexpr uint32_t kWindow = 500;
    const int16_t thr = int16_t(int32_t(threshold * 32767.0f));
    TLongRing rings[2];
    for (int c = 0; c < take.Format().channels; ++c) rings[c].Allocate(kWindow);
    // The gain (in 1/32767) for each level the sum can give, up to two
    // channels at full scale: a table, so that the sample loop divides by no
    // variable.
    constexpr uint32_t kLevels = 2 * 32768 + 1;
    TBlock<int32_t> gains(kLevels);
    if (int32_t* g = gains.Data()) {
        for (uint32_t level = 0; level < kLevels; ++level) {
            g[level] = 32767;
            if (int64_t(level) <= thr) continue;
            const int32_t target = int32_t(double(int64_t(level) - thr) * ratio + thr);
            g[level] = int32_t(int64_t(target) * 32767 / int64_t(level));
        }
    }
    int32_t sum = 0;  // |x| over the last 500 frames of every selected channel together
    uint32_t slot = 0;
    const auto compress = [&](int c, int16_t sample) {
        const int32_t x = sample;
        int32_t* ring = rings[c].Data();
        sum += std::abs(x);
        if (ring) {
            sum -= std::abs(ring[slot]);
            ring[slot] = x;
        }
        return int64_t(gains.Data()[uint32_t(sum) / kWindow]) * x / 32767;
    };
    if (!ProcessSelectedSamples(frame, [&](uint32_t i) { slot = i % kWindow; }, compress)) return false;
    frame.Finish();
    return true;
}

uint16_t VolumePercent(float factor) { return uint16_t(factor * 100.0f); }

namespace {

TEffectOperation VolumeOperation(uint16_t percent) {
    return [percent](TSample& t, TStatusLine* s) { return AdjustVolume(t, percent, s); };
}

TEffectOperation FadeOperation(int16_t direction, int16_t linear) {
    return [direction, linear](TSample& t, TStatusLine* s) { return Fade(t, direction, linear, s); };
}

TEffectOperation CompressOperation(float threshold, float ratio) {
    return [threshold, ratio](TSample& t, TStatusLine* s) { return Compress(t, threshold, ratio, s); };
}

constexpr TEffectOption kVolumeOptions[] = {
    WholeOption("percent", "P", UINT16_MAX, "the new level in percent of the old"),
};

static_assert(kFadeIn == 0 && kFadeOut == 1, "the choice's index is the direction");
constexpr const char* kFadeDirections[] = {"in", "out"};
constexpr TEffectOption kFadeOptions[] = {
    ChoiceOption("direction", kFadeDirections, "fade in or fade out"),
    FlagOption("linear", "a linear ramp instead of the exponential one"),
};

constexpr TEffectOption kCompressOptions[] = {
    NumberOption("threshold", "T", 1e-9, 1, "the threshold, a fraction of full scale"),
    NumberOption("ratio", "R", 0, 1, "how much of the level above the threshold remains"),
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

constinit const TEffectDescriptor kFadeEffect = {
    .name = "fade",
    .options = kFadeOptions,
    .undoName = "Fade",
    .command = TCommand::Fade,
    .dialogTemplate = "FADEDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, FadeOperation(int16_t(v.Whole("direction")), int16_t(v.Flag("linear"))));
    },
    .fromSettings = [](const TEffectParameters& p, TSample&, TPreparedEffect& out) {
        return Ready(out, FadeOperation(p.kept.fadeDirection, p.kept.fadeLinear));
    },
};

constinit const TEffectDescriptor kDcOffsetEffect = {
    .name = "dc",
    .undoName = "DC Correction",
    .command = TCommand::DcOffset,
    .fromOptions = [](const TEffectValues&, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, RemoveDcOffset);
    },
    .fromSettings = [](const TEffectParameters&, TSample&, TPreparedEffect& out) {
        return Ready(out, RemoveDcOffset);
    },
};

constinit const TEffectDescriptor kReverseEffect = {
    .name = "reverse",
    .undoName = "Reverse",
    .command = TCommand::Reverse,
    .fromOptions = [](const TEffectValues&, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, Reverse);
    },
    .fromSettings = [](const TEffectParameters&, TSample&, TPreparedEffect& out) { return Ready(out, Reverse); },
};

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
