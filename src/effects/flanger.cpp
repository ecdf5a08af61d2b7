#include <algorithm>
#include <optional>

#include "channel_mirror.h"
#include "core/data_store.h"
#include "delay.h"
#include "effect_runner.h"
#include "effect_settings.h"
#include "oscillators.h"

namespace {

// The flanger over frames [p, p + m) of channel c in place in the frame's
// span, which holds them from base on and, past them, the frames that
// the mirror takes in as it advances (0 past the sound's length): frame
// p + j mixes with its copy at positions[j] sixteenths, as the loop's
// frame by frame path does.
template <class S, int kChannels, class TMirror>
void FlangerSpan(uint8_t* base, int c, uint32_t p, uint32_t m, uint32_t length, const int64_t* positions,
                 TMirror& mirror) {
    constexpr uint32_t kAlign = kChannels * S::kBytes;
    uint8_t* channel = base + c * S::kBytes;
    const uint32_t ahead = mirror.Ahead();
    const auto sampleAt = [&mirror](uint64_t n) { return mirror.At(n); };
    for (uint32_t j = 0; j < m; ++j) {
        const uint32_t n = p + j;
        const int32_t copy = positions[j] < 0 ? 0 : Interpolated16(sampleAt, uint64_t(positions[j]));
        const int16_t y = int16_t((mirror.At(n) + copy) / 2);
        S::Store(channel + j * kAlign, y);
        mirror.Written(n, y);
        const bool inside = uint64_t(n) + 1 + ahead < length;
        mirror.Advance(n, inside ? S::Load(channel + (j + 1 + ahead) * kAlign) : int16_t(0));
    }
}

template <class TMirror>
using TFlangerSpan = void (*)(uint8_t*, int, uint32_t, uint32_t, uint32_t, const int64_t*, TMirror&);

template <class TMirror>
TFlangerSpan<TMirror> FlangerSpanFor(const TPcmFormat& format) {
    return WithSampleType(format, [&]<class S>() -> TFlangerSpan<TMirror> {
        return format.channels == 1 ? FlangerSpan<S, 1, TMirror> : FlangerSpan<S, 2, TMirror>;
    });
}

template <class TFrame>
bool FlangeRange(TFrame& frame, float frequency, uint32_t maxDelay) {
    if (!frame.Begin()) return false;
    using TMirror = TChannelMirror<TFrame>;
    const TChannelList channels(frame);
    const uint32_t start = frame.From();
    const uint32_t end = frame.To();
    const uint32_t len = end - start;
    TSineOscillator osc(frequency, int32_t(frame.Format().samplesPerSec), int16_t(16 * maxDelay), false);
    if (len > maxDelay) {
        // The copy is read up to maxDelay frames (and the phasor's drift)
        // either side of maxDelay / 32 frames ahead, partly where this loop
        // has already written.
        const uint32_t reach = maxDelay + maxDelay / 16 + 4, ahead = reach + maxDelay / 32;
        std::optional<TMirror> mirrors[2];
        for (int k = 0; k < channels.count; ++k)
            mirrors[channels.channel[k]].emplace(frame, channels.channel[k], reach, ahead);
        if (!frame.MemoryReady()) return false;
        for (int k = 0; k < channels.count; ++k) mirrors[channels.channel[k]]->Start(start);
        const uint32_t last = end - maxDelay, length = frame.Length();
        // Between two progress points, the frames and those the mirrors take
        // in lie in one span, written in place.
        const bool inWindow = uint64_t(kPumpFrames + ahead + 1) * frame.BlockAlign() <= TDataStore::kWindowBytes;
        const TFlangerSpan<TMirror> span = FlangerSpanFor<TMirror>(frame.Format());
        for (uint32_t p = start; p < last;) {
            if (inWindow && p % kPumpFrames != 0) {
                const uint32_t point = std::min(last, (p / kPumpFrames + 1) * kPumpFrames);
                const uint32_t m = point - p;
                int64_t positions[kPumpFrames];
                for (uint32_t j = 0; j < m; ++j) positions[j] = 16 * int64_t(p + j) + maxDelay / 2 + osc.Next();
                uint8_t* base = frame.EditFrames(p, m, m + ahead + 1).data;
                if (!base) return false;
                for (int k = 0; k < channels.count; ++k)
                    span(base, channels.channel[k], p, m, length, positions, *mirrors[channels.channel[k]]);
                p = point;
                continue;
            }
            const int64_t position = 16 * int64_t(p) + maxDelay / 2 + osc.Next();
            for (int k = 0; k < channels.count; ++k) {
                const int c = channels.channel[k];
                if (p % kPumpFrames == 0 && frame.Halted(p - start, len)) return false;
                TMirror& mirror = *mirrors[c];
                const auto sampleAt = [&](uint64_t n) { return mirror.At(n); };
                const int32_t copy = position < 0 ? 0 : Interpolated16(sampleAt, uint64_t(position));
                const int16_t y = int16_t((mirror.At(p) + copy) / 2);
                frame.WriteSample(p, c, y);
                mirror.Written(p, y);
            }
            for (int k = 0; k < channels.count; ++k) mirrors[channels.channel[k]]->Advance(p);
            ++p;
        }
    }
    frame.Finish();
    return true;
}

}  // namespace

bool Flanger(TEffectTarget target, float frequency, uint32_t maxDelay, TProgressToken& progress) {
    return target.Run(progress, "Calculating flanger",
                      [&](auto& frame) { return FlangeRange(frame, frequency, maxDelay); });
}

uint32_t FlangerFrames(uint32_t rate, int32_t delay) { return uint32_t(int64_t(delay) * rate / 10000); }

namespace {

TEffectOperation FlangerOperation(float frequency, uint32_t maxDelay) {
    return [=](TSample& t, TProgressToken& p) { return Flanger(t, frequency, maxDelay, p); };
}

constexpr TEffectOption kFlangerOptions[] = {
    NumberOption("frequency", "HZ", 0, kUnbounded, "the modulation frequency in Hz"),
    WholeOption("delay", "FRAMES", UINT32_MAX, "the maximum delay in frames"),
};

}  // namespace

constinit const TEffectDescriptor kFlangerEffect = {
    .name = "flanger",
    .options = kFlangerOptions,
    .undoName = "Flanger",
    .command = TCommand::Flanger,
    .dialogTemplate = "FLANGERDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, FlangerOperation(float(v.Number("frequency")), v.Whole("delay")));
    },
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        return Ready(out,
                     FlangerOperation(p.kept.flangerFrequency, FlangerFrames(take.Format().samplesPerSec, p.kept.flangerDelay)));
    },
};
