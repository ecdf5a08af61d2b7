#include <algorithm>
#include <cmath>

#include "effect_runner.h"
#include "effect_settings.h"
#include "equalizer.h"
#include "frame_gaps.h"
#include "timescale.h"

float TransposeRatio(int interval, int fineTune, bool up) {
    const float ratio = float(std::exp2((interval + fineTune / 50.0) / 12.0));
    return up ? ratio : 1 / ratio;
}

namespace {

// The sample at start × 16 + p × ratio × 16 sixteenths.
template <class TFrame>
inline int16_t ResampledAt(TFrame& frame, double base, uint32_t p, double ratio16, int channel) {
    return frame.ReadSampleInterpolated(uint64_t(base + p * ratio16), channel, 16);
}

// The frames that len frames become read at ratio times the speed.
double ResampledLength(uint64_t len, double ratio) { return std::trunc(double(len) / ratio); }

template <class TFrame>
bool ResampleRange(TFrame& frame, TEffectTarget target, float ratio, bool lowPass, bool keepLength) {
    const uint32_t start = frame.From();
    const uint32_t len = frame.To() - start;
    const double newLength = ResampledLength(len, ratio);
    if (!(ratio > 0) || !frame.CanHoldFrames(uint64_t(std::min(newLength, 0x1p40)) + frame.Length() - len)) return false;
    const uint32_t s = uint32_t(newLength);
    const uint32_t rate = frame.Format().samplesPerSec;
    frame.PushProcessing();
    const double base = double(start) * 16;
    const double ratio16 = double(ratio) * 16.0;
    const TChannelList channels(frame);
    if (ratio > 1) {
        if (!frame.OpenStore()) {
            frame.PopProcessing();
            return false;
        }
        // A halted filter pass popped its own activity entry only.
        if (lowPass && !LowPass(target, int32_t(rate * 0.9 / (ratio * 2.0)), frame.Progress())) {
            frame.CloseStore();
            frame.PopProcessing();
            return false;
        }
        for (uint32_t p = 0; p < s; ++p) {
            for (int k = 0; k < channels.count; ++k) {
                const int c = channels.channel[k];
                frame.WriteSample(start + p, c, ResampledAt(frame, base, p, ratio16, c));
            }
            if (p % kPumpFrames == 0 && frame.Halted(p, s)) return false;
        }
        frame.CloseStore();
        if (!keepLength && !DeleteSpan(frame, start + s, start + len)) {
            frame.PopProcessing();
            return false;
        }
        frame.SetRange(start, start + s);
    } else {
        if (!InsertGap(frame, start + len, s - len) || !frame.OpenStore()) {
            frame.PopProcessing();
            return false;
        }
        for (uint32_t p = s - 1; p >= 1 && p < s; --p) {
            for (int k = 0; k < channels.count; ++k) {
                const int c = channels.channel[k];
                frame.WriteSample(start + p, c, ResampledAt(frame, base, p, ratio16, c));
            }
            if (p % kPumpFrames == 0 && frame.Halted(s - p, s)) return false;
        }
        frame.SetRange(start, start + s);
        if (lowPass && !LowPass(target, int32_t(ratio * rate * 0.9 / 2.0), frame.Progress())) {
            frame.CloseStore();
            frame.PopProcessing();
            return false;
        }
        frame.CloseStore();
    }
    frame.Finish();
    return true;
}

}  // namespace

bool Resample(TEffectTarget target, float ratio, bool lowPass, bool keepLength, TProgressToken& progress,
              const std::string& text) {
    return target.Run(progress, text,
                      [&](auto& frame) { return ResampleRange(frame, target, ratio, lowPass, keepLength); });
}

namespace {

// Resample, then with keepLength a time stretch back to the range's duration.
bool PrepareTranspose(float ratio, bool lowPass, bool keepLength, TPreparedEffect& out) {
    return Ready(out, [=](TSample& t, TProgressToken& p) {
        if (!Resample(t, ratio, lowPass, keepLength, p, "Transposing")) return false;
        return !keepLength || TimeStretch(t, ratio, true, p);
    });
}

constexpr TEffectOption kTransposeOptions[] = {
    NumberOption("ratio", "R", 1e-3, 1e3, "the pitch ratio: above 1 higher and shorter"),
    FlagOption("lowpass", "low-pass filter against aliasing"),
    FlagOption("keep-duration", "stretch the range back to its duration"),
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
