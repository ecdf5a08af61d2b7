#include "timescale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "core/app_context.h"
#include "core/sample.h"
#include "effect_frame.h"
#include "effect_settings.h"
#include "equalizer.h"

// Interval 11 with fine tune 50 gives the same 2.0 as an octave. Going down inverts the whole
// ratio, fine tune included: 2.0 becomes 0.5.
float TransposeRatio(int interval, int fineTune, bool up) {
    const float ratio = float(std::exp2((interval + fineTune / 50.0) / 12.0));
    return up ? ratio : 1 / ratio;
}

namespace {

// The gap and the removal skip a count of 0, which would move the whole tail onto itself.
bool InsertGap(TSample& take, uint32_t at, uint32_t count, TStatusLine* status) {
    return count == 0 || take.InsertFrames(at, count, status);
}
bool DeleteSpan(TSample& take, uint32_t a, uint32_t b, TStatusLine* status) {
    return a == b || take.DeleteFrames(a, b, status);
}

// The sample at start × 16 + p × ratio × 16 sixteenths.
inline int16_t ResampledAt(TSample& take, double base, uint32_t p, double ratio16, int channel) {
    return take.ReadSampleInterpolated(uint64_t(base + p * ratio16), channel, 16);
}

// The frames that len frames become read at ratio times the speed.
double ResampledLength(uint64_t len, double ratio) { return std::trunc(double(len) / ratio); }

// The blocks of n frames that TimeStretch makes of len frames.
double StretchBlocks(uint64_t len, uint32_t n, double g) { return std::trunc(g * double(len) / n); }

}  // namespace

bool Resample(TSample& take, float ratio, bool lowPass, bool keepLength, TStatusLine* status,
              const std::string& text) {
    const uint32_t start = take.Mark().From();
    const uint32_t len = take.Mark().Length();
    const double newLength = ResampledLength(len, ratio);
    if (!(ratio > 0) || !take.CanHoldFrames(uint64_t(std::min(newLength, 0x1p40)) + take.Length() - len)) return false;
    const uint32_t s = uint32_t(newLength);
    const uint32_t rate = take.Format().samplesPerSec;
    TEffectFrame frame(take, status, text);
    frame.PushProcessing();
    const double base = double(start) * 16;
    const double ratio16 = double(ratio) * 16.0;
    const TChannelList channels(take);
    if (ratio > 1) {
        if (!frame.OpenStore()) {
            frame.PopProcessing();
            return false;
        }
        // A halted filter pass popped its own activity entry only.
        if (lowPass && !LowPass(take, int32_t(rate * 0.9 / (ratio * 2.0)), status)) {
            frame.CloseStore();
            frame.PopProcessing();
            return false;
        }
        for (uint32_t p = 0; p < s; ++p) {
            for (int k = 0; k < channels.count; ++k) {
                const int c = channels.channel[k];
                take.WriteSample(start + p, c, ResampledAt(take, base, p, ratio16, c));
            }
            if (p % kPumpFrames == 0 && frame.Halted(p, s)) return false;
        }
        frame.CloseStore();
        if (!keepLength && !DeleteSpan(take, start + s, start + len, status)) {
            frame.PopProcessing();
            return false;
        }
        take.Mark().Set(start, start + s);
    } else {
        if (!InsertGap(take, start + len, s - len, status) || !frame.OpenStore()) {
            frame.PopProcessing();
            return false;
        }
        for (uint32_t p = s - 1; p >= 1 && p < s; --p) {
            for (int k = 0; k < channels.count; ++k) {
                const int c = channels.channel[k];
                take.WriteSample(start + p, c, ResampledAt(take, base, p, ratio16, c));
            }
            if (p % kPumpFrames == 0 && frame.Halted(s - p, s)) return false;
        }
        take.Mark().Set(start, start + s);
        if (lowPass && !LowPass(take, int32_t(ratio * rate * 0.9 / 2.0), status)) {
            frame.CloseStore();
            frame.PopProcessing();
            return false;
        }
        frame.CloseStore();
    }
    frame.Finish();
    return true;
}

// The inner division is a whole number: 22050 Hz gives 1600 ÷ 2 = 800, but 32000 Hz still gives
// 1600.
uint32_t StretchBlockLength(uint32_t rate) { return rate >= 44100 ? 1600 : 1600 / (44100 / rate); }

std::string StretchIdleReason(const TSample& take, double factor) {
    const uint32_t len = take.Mark().Length();
    const uint32_t n = StretchBlockLength(take.Format().samplesPerSec);
    const std::string blocks = " blocks of " + std::to_string(n) + " frames";
    if (factor == 1 || !(factor > 0)) return "";
    if (n < 4)
        return "at " + std::to_string(take.Format().samplesPerSec) + " Hz the time stretch's" + blocks +
               " are too short to stretch";
    if (len < 2 * n)
        return "the range of " + std::to_string(len) + " frames is shorter than the time stretch's two" + blocks;
    if (StretchBlocks(len, n, factor) < 2) {
        char figure[32];
        std::snprintf(figure, sizeof figure, "%g", factor);
        return "stretched by " + std::string(figure) + ", the range of " + std::to_string(len) +
               " frames would hold fewer than two" + blocks;
    }
    return "";
}

namespace {

// Rises as a raised cosine over the first quarter, one third of full scale in
// the middle, falls over the last quarter: four copies N ÷ 4 apart sum to
// full scale.
std::vector<uint16_t> StretchWindow(uint32_t n) {
    std::vector<uint16_t> w(n, 21845);
    for (uint32_t k = 0; k < n / 4; ++k) {
        // 65535 ÷ 3 is the plateau of 21845. With n = 1600 the rise is 0 at k = 0 and 10922 at k =
        // 200.
        w[k] = uint16_t((0.5 - 0.5 * std::cos(4 * std::numbers::pi * k / n)) * 65535 / 3);
        w[n - 1 - k] = w[k];
    }
    return w;
}

}  // namespace

bool TimeStretch(TSample& take, float factor, bool keepLength, TStatusLine* status) {
    const uint32_t start = take.Mark().From();
    const uint32_t end = take.Mark().To();
    const uint32_t len = end - start;
    const uint32_t n = StretchBlockLength(take.Format().samplesPerSec);
    const double g = factor;
    if (g == 1 || !(g > 0) || !StretchIdleReason(take, g).empty()) return true;
    const double outBlocks = StretchBlocks(len, n, g);
    if (g > 1 && !keepLength && !take.CanHoldFrames(uint64_t(std::min(outBlocks * n, 0x1p40)) + take.Length() - len))
        return false;

    const std::vector<uint16_t> window = StretchWindow(n);
    const uint32_t nIn = len / n;
    const int32_t nOut = int32_t(outBlocks);
    const float rho = float(nOut) / float(nIn);
    take.Services().PumpPaints();

    // The stretched sound ends here: nothing behind it changes.
    uint32_t cutEnd = end;
    if (g > 1 && !keepLength) {
        const uint32_t inserted = uint32_t(nOut) * n > len ? uint32_t(nOut) * n - len : 0;
        if (!InsertGap(take, end, inserted, status)) return false;
        cutEnd = end + inserted;
    }
    if (g > 1 && keepLength) cutEnd = uint32_t(std::min<double>(start + std::trunc(len * g), take.Length()));

    TEffectFrame frame(take, status, "Time Stretching");
    if (!frame.OpenStore()) return false;
    frame.PushProcessing();
    const TChannelList channels(take);

    if (g < 1) {
        for (uint32_t e = start; e + n < end; ++e) {
            for (int k = 0; k < channels.count; ++k) {
                const int c = channels.channel[k];
                const int32_t sum = take.ReadSample(e + n, c) + take.ReadSample(e, c);
                take.WriteClampedSample(e, c, sum * 3 / 4);
            }
            if (e % kPumpFrames == 0 && frame.Halted(uint32_t((e - start) * 0.3), len)) return false;
        }
    }

    const uint32_t quarter = n / 4;
    std::vector<int16_t> piece(n);
    for (int32_t b = nOut - 1; b >= 0; --b) {
        const uint32_t h = uint32_t(b / rho);
        for (int k = 0; k < channels.count; ++k) {
            const int c = channels.channel[k];
            for (int q = 3; q >= 0; --q) {
                const uint32_t in = start + h * n + quarter * q;
                for (uint32_t j = 0; j < n; ++j) piece[j] = int16_t(take.ReadSample(in + j, c) * window[j] / 65535);
                const uint32_t out =
                    g < 1 ? uint32_t(std::trunc(end - len * double(rho) + double(b) * n + double(quarter) * q))
                          : start + uint32_t(b) * n + quarter * q;
                if (uint64_t(out) + n < take.Length()) {
                    const uint32_t lead = std::min(quarter, cutEnd > out ? cutEnd - out : 0);
                    const uint32_t stop = std::min(n, cutEnd > out ? cutEnd - out : 0);
                    for (uint32_t j = 0; j < lead; ++j) take.WriteSample(out + j, c, piece[j]);
                    for (uint32_t j = quarter; j < stop; ++j)
                        take.WriteClampedSample(out + j, c, take.ReadSample(out + j, c) + piece[j]);
                }
                if (frame.HaltRequested()) return false;
            }
        }
        const uint32_t done = uint32_t(nOut - b - 1);
        frame.ShowProgress(g < 1 ? uint32_t(done * 0.7 + nOut * 0.3) : done, uint32_t(nOut));
    }
    frame.CloseStore();
    if (g < 1 && !DeleteSpan(take, start, end - uint32_t(nOut) * n, status)) {
        frame.PopProcessing();
        return false;
    }

    frame.OpenStore();
    const uint32_t newLength = uint32_t(std::trunc(len * g));
    take.Mark().Set(start, uint32_t(std::min<uint64_t>(uint64_t(start) + newLength, UINT32_MAX)));
    take.Mark().ClampTo(take.Length());
    frame.Finish();
    return true;
}

namespace {

// Resample, then with keepLength a time stretch back to the range's duration.
bool PrepareTranspose(float ratio, bool lowPass, bool keepLength, TPreparedEffect& out) {
    return Ready(out, [=](TSample& t, TStatusLine* s) {
        // The stretch takes its range from the mark, which has the new length only after a
        // complete resampling.
        if (!Resample(t, ratio, lowPass, keepLength, s, "Transposing")) return false;
        return !keepLength || TimeStretch(t, ratio, true, s);
    });
}

bool PrepareTimeStretch(float factor, TPreparedEffect& out) {
    return Ready(out, [factor](TSample& t, TStatusLine* s) { return TimeStretch(t, factor, false, s); });
}

constexpr TEffectOption kTransposeOptions[] = {
    NumberOption("ratio", "R", 1e-3, 1e3, "the pitch ratio: above 1 higher and shorter"),
    FlagOption("lowpass", "low-pass filter against aliasing"),
    FlagOption("keep-duration", "stretch the range back to its duration"),
};

constexpr TEffectOption kTimeStretchOptions[] = {
    NumberOption("factor", "G", 1e-3, 1e3, "the new duration as a factor of the old"),
};

}  // namespace

constinit const TEffectDescriptor kTransposeEffect = {
    .name = "transpose",
    .options = kTransposeOptions,
    .undoName = "Transpose",
    .resizes = true,
    .repaint = TEffectRepaint::Window,
    .view = TEffectViewRule::Transpose,
    .command = TCommand::Transpose,
    .dialogTemplate = "PITCHDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return PrepareTranspose(float(v.Number("ratio")), v.Flag("lowpass"), v.Flag("keep-duration"), out);
    },
    .fromSettings = [](const TEffectParameters& p, TSample&, TPreparedEffect& out) {
        return PrepareTranspose(p.kept.transposeRatio, p.kept.lowPass, p.kept.maintainDuration, out);
    },
    .grownFrames = [](const TEffectValues& v, uint32_t, uint64_t frames) {
        const double ratio = float(v.Number("ratio"));
        return v.Flag("keep-duration") ? frames : uint64_t(std::min(ResampledLength(frames, ratio), 0x1p40));
    },
};

constinit const TEffectDescriptor kTimeStretchEffect = {
    .name = "stretch",
    .options = kTimeStretchOptions,
    .undoName = "Time Stretch",
    .resizes = true,
    .repaint = TEffectRepaint::Window,
    .view = TEffectViewRule::TimeStretch,
    .command = TCommand::TimeStretch,
    .dialogTemplate = "TIMESTRETCHDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample& take, TPreparedEffect& out, std::string& error) {
        // On the command line, a stretch that would change nothing is refused.
        error = StretchIdleReason(take, float(v.Number("factor")));
        return error.empty() && PrepareTimeStretch(float(v.Number("factor")), out);
    },
    .fromSettings = [](const TEffectParameters& p, TSample&, TPreparedEffect& out) {
        return PrepareTimeStretch(p.kept.stretchFactor, out);
    },
    .grownFrames = [](const TEffectValues& v, uint32_t rate, uint64_t frames) {
        const double g = float(v.Number("factor"));
        const uint32_t n = StretchBlockLength(rate);
        return g <= 1 || n < 4 ? frames : uint64_t(std::min(StretchBlocks(frames, n, g) * n, 0x1p40));
    },
};
