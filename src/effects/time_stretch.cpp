#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "effect_runner.h"
#include "effect_settings.h"
#include "frame_gaps.h"
#include "timescale.h"

uint32_t StretchBlockLength(uint32_t rate) { return rate >= 44100 ? 1600 : 1600 / (44100 / rate); }

namespace {

// The blocks of n frames that the time stretch makes of len frames.
double StretchBlocks(uint64_t len, uint32_t n, double g) { return std::trunc(g * double(len) / n); }

// Why a range of len frames at the rate is left alone by the factor, or empty.
std::string IdleReason(uint32_t len, uint32_t rate, double factor) {
    const uint32_t n = StretchBlockLength(rate);
    const std::string blocks = " blocks of " + std::to_string(n) + " frames";
    if (factor == 1 || !(factor > 0)) return "";
    if (n < 4) return "at " + std::to_string(rate) + " Hz the time stretch's" + blocks + " are too short to stretch";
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

// Rises as a raised cosine over the first quarter, one third of full scale in
// the middle, falls over the last quarter: four copies N ÷ 4 apart sum to
// full scale.
std::vector<uint16_t> StretchWindow(uint32_t n) {
    std::vector<uint16_t> w(n, 21845);
    for (uint32_t k = 0; k < n / 4; ++k) {
        w[k] = uint16_t((0.5 - 0.5 * std::cos(4 * std::numbers::pi * k / n)) * 65535 / 3);
        w[n - 1 - k] = w[k];
    }
    return w;
}

template <class TFrame>
bool StretchRange(TFrame& frame, float factor, bool keepLength) {
    const uint32_t start = frame.From();
    const uint32_t end = frame.To();
    const uint32_t len = end - start;
    const uint32_t n = StretchBlockLength(frame.Format().samplesPerSec);
    const double g = factor;
    if (g == 1 || !(g > 0) || !IdleReason(len, frame.Format().samplesPerSec, g).empty()) return true;
    const double outBlocks = StretchBlocks(len, n, g);
    if (g > 1 && !keepLength && !frame.CanHoldFrames(uint64_t(std::min(outBlocks * n, 0x1p40)) + frame.Length() - len))
        return false;

    const std::vector<uint16_t> window = StretchWindow(n);
    const uint32_t nIn = len / n;
    const int32_t nOut = int32_t(outBlocks);
    const float rho = float(nOut) / float(nIn);

    // The stretched sound ends here: nothing behind it changes.
    uint32_t cutEnd = end;
    if (g > 1 && !keepLength) {
        const uint32_t inserted = uint32_t(nOut) * n > len ? uint32_t(nOut) * n - len : 0;
        if (!InsertGap(frame, end, inserted)) return false;
        cutEnd = end + inserted;
    }
    if (g > 1 && keepLength) cutEnd = uint32_t(std::min<double>(start + std::trunc(len * g), frame.Length()));

    if (!frame.OpenStore()) return false;
    frame.PushProcessing();
    const TChannelList channels(frame);

    if (g < 1) {
        for (uint32_t e = start; e + n < end; ++e) {
            for (int k = 0; k < channels.count; ++k) {
                const int c = channels.channel[k];
                const int32_t sum = frame.ReadSample(e + n, c) + frame.ReadSample(e, c);
                frame.WriteClampedSample(e, c, sum * 3 / 4);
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
                for (uint32_t j = 0; j < n; ++j) piece[j] = int16_t(frame.ReadSample(in + j, c) * window[j] / 65535);
                const uint32_t out =
                    g < 1 ? uint32_t(std::trunc(end - len * double(rho) + double(b) * n + double(quarter) * q))
                          : start + uint32_t(b) * n + quarter * q;
                if (uint64_t(out) + n < frame.Length()) {
                    const uint32_t lead = std::min(quarter, cutEnd > out ? cutEnd - out : 0);
                    const uint32_t stop = std::min(n, cutEnd > out ? cutEnd - out : 0);
                    for (uint32_t j = 0; j < lead; ++j) frame.WriteSample(out + j, c, piece[j]);
                    for (uint32_t j = quarter; j < stop; ++j)
                        frame.WriteClampedSample(out + j, c, frame.ReadSample(out + j, c) + piece[j]);
                }
                if (frame.HaltRequested()) return false;
            }
        }
        const uint32_t done = uint32_t(nOut - b - 1);
        frame.ShowProgress(g < 1 ? uint32_t(done * 0.7 + nOut * 0.3) : done, uint32_t(nOut));
    }
    frame.CloseStore();
    if (g < 1 && !DeleteSpan(frame, start, end - uint32_t(nOut) * n)) {
        frame.PopProcessing();
        return false;
    }

    frame.OpenStore();
    const uint32_t newLength = uint32_t(std::trunc(len * g));
    frame.SetRange(start, uint32_t(std::min<uint64_t>(uint64_t(start) + newLength, UINT32_MAX)));
    frame.ClampRange();
    frame.Finish();
    return true;
}

}  // namespace

bool TimeStretch(TEffectTarget target, float factor, bool keepLength, TProgressToken& progress) {
    return target.Run(progress, "Time Stretching",
                      [&](auto& frame) { return StretchRange(frame, factor, keepLength); });
}

std::string StretchIdleReason(const TSample& take, double factor) {
    return IdleReason(take.Mark().Length(), take.Format().samplesPerSec, factor);
}

namespace {

bool PrepareTimeStretch(float factor, TPreparedEffect& out) {
    return Ready(out, [factor](TSample& t, TProgressToken& p) { return TimeStretch(t, factor, false, p); });
}

constexpr TEffectOption kTimeStretchOptions[] = {
    NumberOption("factor", "G", 1e-3, 1e3, "the new duration as a factor of the old"),
};

}  // namespace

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
