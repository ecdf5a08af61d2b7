#include <algorithm>
#include <optional>

#include "channel_mirror.h"
#include "core/data_store.h"
#include "delay.h"
#include "effect_runner.h"
#include "effect_settings.h"
#include "oscillators.h"

namespace {

// The sound x mixed at volume 0 … 100 % with s, the sum of it and its two
// copies: within 32 bits.
inline int32_t MixedVoices(int32_t x, int32_t s, int32_t volume) { return (s / 3 * volume + x * (100 - volume)) / 100; }

// The chorus's two copies at randomly wandering offsets, mixed with the sound.
struct TChorusVoices {
    TRandomLfo lfo1, lfo2;
    int16_t d20, d25;  // 20 and 25 ms in frames, added to positions in sixteenths
    int64_t a16;       // the maximum delay in sixteenths
    int16_t volume;

    // Frame p's value from the samples of its channel as sampleAt(n) gives
    // them: both copies are read ahead only, up to d25 sixteenths and the
    // maximum delay past p.
    template <class TSampleAt>
    int64_t Value(uint32_t p, const TSampleAt& sampleAt) {
        const int16_t l1 = lfo1.Next();
        const int16_t l2 = lfo2.Next();
        return Mix(p, sampleAt, l1, l2);
    }
    // The same with the oscillators' values for p given.
    template <class TSampleAt>
    int64_t Mix(uint32_t p, const TSampleAt& sampleAt, int16_t l1, int16_t l2) const {
        const int32_t x = sampleAt(p);
        const uint64_t here = 16 * uint64_t(p);
        const int32_t w1 = Interpolated16(sampleAt, here + d20 + Offset(l1));
        const int32_t w2 = Interpolated16(sampleAt, here + d25 + Offset(l2));
        const int32_t s = x + w1 + w2;
        if (volume >= 0 && volume <= 100) return MixedVoices(x, s, volume);  // 32 bits divide faster
        return (int64_t(s / 3) * volume + int64_t(x) * (100 - volume)) / 100;
    }
    // An oscillator's value (0 … 32766, never negative) as sixteenths.
    int64_t Offset(int16_t l) const { return l * a16 / 32767; }
    // Frame p + j's voices lie o1[j] and o2[j] sixteenths past it, for the
    // oscillators' values l1[j] and l2[j]: in 32 bits, which vectorise,
    // wherever the products fit.
    void Offsets(const int16_t* l1, const int16_t* l2, uint32_t m, uint32_t* o1, uint32_t* o2) const {
        if (a16 <= 65537) {
            const uint32_t a = uint32_t(a16);
            for (uint32_t j = 0; j < m; ++j) {
                o1[j] = uint32_t(d20) + uint32_t(l1[j]) * a / 32767u;
                o2[j] = uint32_t(d25) + uint32_t(l2[j]) * a / 32767u;
            }
        } else {
            for (uint32_t j = 0; j < m; ++j) {
                o1[j] = uint32_t(d20 + Offset(l1[j]));
                o2[j] = uint32_t(d25 + Offset(l2[j]));
            }
        }
    }
};

// The chorus of frames [p, p + m), m ≤ kPumpFrames, of channel c in place
// in the store's window, which holds them from base on and what they read
// ahead: frame p + j reads its voices at o1[j] and o2[j] sixteenths past
// itself, and the volume is 0 … 100 %. kChecked: the reads may pass the
// take's end (length), where they give silence.
template <class S, int kChannels, bool kChecked>
TAMSORA_SAMPLE_TARGETS void ChorusSpan(int32_t volume, uint8_t* base, int c, uint32_t p, uint32_t m,
                                       uint32_t length, const uint32_t* o1, const uint32_t* o2, uint32_t& clipped) {
    constexpr uint32_t kAlign = kChannels * S::kBytes;
    uint8_t* channel = base + c * S::kBytes;
    // Frame p + i.
    const auto sampleAt = [channel, p, length](uint32_t i) -> int32_t {
        if (kChecked && uint64_t(p) + i >= length) return 0;
        return S::Load(channel + i * kAlign);
    };
    // The samples each frame reads first, then the arithmetic on them all
    // (in vector operations), then the writes: a frame's voices lie ahead
    // of it, where this channel is not yet written, so the reads need not
    // wait for the writes.
    int32_t x[kPumpFrames], a0[kPumpFrames], a1[kPumpFrames], b0[kPumpFrames], b1[kPumpFrames];
    for (uint32_t j = 0; j < m; ++j) {
        x[j] = sampleAt(j);
        const uint32_t n1 = j + (o1[j] >> 4), n2 = j + (o2[j] >> 4);
        a0[j] = sampleAt(n1), a1[j] = sampleAt(n1 + 1), b0[j] = sampleAt(n2), b1[j] = sampleAt(n2 + 1);
    }
    uint32_t limited = 0;
    typename S::TValue y[kPumpFrames];
    for (uint32_t j = 0; j < m; ++j) {
        const int32_t w1 = Between16(a0[j], a1[j], int32_t(o1[j] & 15));
        const int32_t w2 = Between16(b0[j], b1[j], int32_t(o2[j] & 15));
        y[j] = S::Limit(MixedVoices(x[j], x[j] + w1 + w2, volume), limited);
    }
    for (uint32_t j = 0; j < m; ++j) S::Store(channel + j * kAlign, y[j]);
    clipped += limited;
}

using TChorusSpan = void (*)(int32_t, uint8_t*, int, uint32_t, uint32_t, uint32_t, const uint32_t*, const uint32_t*,
                             uint32_t&);

template <bool kChecked>
TChorusSpan ChorusSpanFor(const TPcmFormat& format) {
    return WithSampleType(format, [&]<class S>() -> TChorusSpan {
        return format.channels == 1 ? ChorusSpan<S, 1, kChecked> : ChorusSpan<S, 2, kChecked>;
    });
}

template <class TFrame>
bool ChorusRange(TFrame& frame, float frequency, uint32_t maxDelay, int16_t volume, TProgramRandom& random) {
    const uint32_t rate = frame.Format().samplesPerSec;
    const int16_t d20 = int16_t(int32_t(rate * 0.02));
    const int16_t d25 = int16_t(int32_t(rate * 0.025));
    const uint32_t start = frame.From();
    const uint32_t end = frame.To();
    const uint32_t len = end - start;
    if (int64_t(maxDelay) + d25 > int64_t(len)) return true;
    if (!frame.Begin()) return false;
    const TChannelList channels(frame);
    const int64_t stop = int64_t(end) - maxDelay - d25;
    TChorusVoices voices{TRandomLfo(random, frequency, int32_t(rate)),
                         TRandomLfo(random, frequency * 1.1f, int32_t(rate)), d20, d25, int64_t(maxDelay) * 16, volume};
    const uint32_t ahead = maxDelay + uint32_t(d25) / 16 + 2;
    const auto halted = [&](uint32_t p, int c) {
        return p % kPumpFrames == 0 && frame.Halted(p - start, len - maxDelay, int16_t(c),
                                                    int16_t(frame.Format().channels), frame.ChannelSelection());
    };
    const uint32_t align = frame.BlockAlign();
    if (uint64_t(kPumpFrames + ahead + 1) * align <= TDataStore::kWindowBytes && volume >= 0 && volume <= 100) {
        // The frames between two progress points and what they read ahead
        // lie in the store's window, read and written in place.
        const uint32_t length = frame.Length();
        const bool bytes1 = frame.Format().BytesPerSample() == 1;
        const TChorusSpan unchecked = ChorusSpanFor<false>(frame.Format()), checked = ChorusSpanFor<true>(frame.Format());
        for (int k = 0; k < channels.count; ++k) {
            const int c = channels.channel[k];
            for (uint32_t p = start; p < stop;) {
                const uint32_t point = uint32_t(std::min<int64_t>(stop, (p / kPumpFrames + 1) * int64_t(kPumpFrames)));
                uint8_t* base = frame.EditFrames(p, point - p, point - p + ahead + 1).data;
                if (!base) return false;
                const auto sampleAt = [base, p, align, length, bytes1, c](uint64_t n) -> int32_t {
                    const uint8_t* at = base + (n - p) * align;
                    return n >= length ? 0 : bytes1 ? DecodeSample<1>(at + c) : DecodeSample<2>(at + 2 * c);
                };
                if (p % kPumpFrames == 0) {
                    // A progress point: its pump may move the window.
                    const int64_t y = voices.Value(p, sampleAt);
                    if (halted(p, c)) return false;
                    frame.WriteClampedSample(p, c, y);
                    ++p;
                    continue;
                }
                // The oscillators first, in the order the frames call them
                // (so that segments draw their random values in turn).
                const uint32_t m = point - p;
                int16_t l1[kPumpFrames], l2[kPumpFrames];
                if (voices.lfo1.WithinSegment(m) && voices.lfo2.WithinSegment(m)) {
                    TRandomLfo::NextWithinSegments(voices.lfo1, l1, voices.lfo2, l2, m);
                } else {
                    for (uint32_t j = 0; j < m; ++j) {
                        l1[j] = voices.lfo1.Next();
                        l2[j] = voices.lfo2.Next();
                    }
                }
                uint32_t o1[kPumpFrames], o2[kPumpFrames];
                voices.Offsets(l1, l2, m, o1, o2);
                uint32_t clipped = 0;
                (uint64_t(point) + ahead + 1 <= length ? unchecked : checked)(volume, base, c, p, m, length, o1, o2,
                                                                              clipped);
                frame.AddClippedSamples(clipped);
                p = point;
            }
        }
    } else {
        // Longer delays (and volumes past 100 %): each channel in a ring of its own.
        std::optional<TChannelMirror<TFrame>> mirrors[2];
        for (int k = 0; k < channels.count; ++k)
            mirrors[channels.channel[k]].emplace(frame, channels.channel[k], 0, ahead);
        if (!frame.MemoryReady()) return false;
        for (int k = 0; k < channels.count; ++k) {
            const int c = channels.channel[k];
            TChannelMirror<TFrame>& mirror = *mirrors[c];
            const auto sampleAt = [&](uint64_t n) { return mirror.At(n); };
            mirror.Start(start);
            for (uint32_t p = start; p < stop; ++p) {
                const int64_t y = voices.Value(p, sampleAt);
                if (halted(p, c)) return false;
                frame.WriteClampedSample(p, c, y);
                mirror.Advance(p);
            }
        }
    }
    frame.Finish();
    return true;
}

}  // namespace

TAMSORA_SAMPLE_TARGETS bool Chorus(TEffectTarget target, float frequency, uint32_t maxDelay, int16_t volume,
                                   TProgressToken& progress, TProgramRandom& random) {
    return target.Run(progress, "Calculating chorus",
                      [&](auto& frame) { return ChorusRange(frame, frequency, maxDelay, volume, random); });
}

// Float arithmetic, as the command computes it.
uint32_t ChorusFrames(uint32_t rate, float delay) { return uint32_t(float(rate) * delay / 1000.0f); }

namespace {

TEffectOperation ChorusOperation(float frequency, uint32_t maxDelay, int16_t volume) {
    return [=](TSample& t, TProgressToken& p) { return Chorus(t, frequency, maxDelay, volume, p, t.Services().Random()); };
}

constexpr TEffectOption kChorusOptions[] = {
    NumberOption("frequency", "HZ", 0, kUnbounded, "the modulation frequency in Hz"),
    WholeOption("delay", "FRAMES", UINT32_MAX, "the maximum delay in frames"),
    WholeOption("volume", "PCT", 100, "the effect volume in percent"),
};

}  // namespace

constinit const TEffectDescriptor kChorusEffect = {
    .name = "chorus",
    .options = kChorusOptions,
    .undoName = "Chorus",
    .command = TCommand::Chorus,
    .dialogTemplate = "CHORUSDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out,
                     ChorusOperation(float(v.Number("frequency")), v.Whole("delay"), int16_t(v.Whole("volume"))));
    },
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        const TEffectSettings& kept = p.kept;
        return Ready(out, ChorusOperation(kept.chorusFrequency, ChorusFrames(take.Format().samplesPerSec, kept.chorusDelay),
                                          kept.chorusVolume));
    },
};
