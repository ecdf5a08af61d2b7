#include "delay.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "channel_mirror.h"
#include "core/app_context.h"
#include "core/sample.h"
#include "effect_settings.h"

uint32_t LineLength(uint64_t frames, uint32_t rangeLength) {
    return uint32_t(std::min<uint64_t>(frames, uint64_t(rangeLength) + 1));
}

TSineOscillator::TSineOscillator(float frequency, int32_t rate, int16_t amplitude, bool cosineOutput)
    : amplitude_(amplitude), cosine_(cosineOutput) {
    const double step = 2 * std::numbers::pi * frequency / rate;
    S_ = int32_t(std::ceil(std::sin(step) * 32767));
    C_ = int32_t(std::ceil(std::cos(step) * 32767));
}

void TSineOscillator::Renormalise() {
    const double radius = std::hypot(double(s_), double(c_));
    if (radius == 0) {
        c_ = 32767;
        return;
    }
    s_ = int32_t(s_ * 32767 / radius);
    c_ = int32_t(c_ * 32767 / radius);
}

TRandomLfo::TRandomLfo(TProgramRandom& random, float frequency, int32_t rate) : random_(&random) {
    const double half = std::trunc(rate / (2.0 * frequency));
    half_ = !(half >= 1) ? 1 : half > INT32_MAX ? INT32_MAX : int32_t(half);
    value_ = int16_t(random.Next());
    StartSegment(int16_t(random.Next() - value_));
}

bool Echo(TSample& take, uint32_t delayFrames, int feedbackPercent, TStatusLine* status) {
    TEffectFrame frame(take, status, "Calculating echo");
    if (!frame.Begin()) return false;
    const int32_t fb = feedbackPercent;
    const int32_t gain = int32_t(fb / 100.0 * 1024);
    const uint32_t n = LineLength(delayFrames, take.Mark().Length());
    // On the stack, where no write into the store's window can reach them.
    std::optional<TFeedbackDelay> lines[2];
    for (int c = 0; c < take.Format().channels; ++c) lines[c].emplace(n, gain);
    const auto echo = [&](int c, int16_t x) {
        const int32_t d = lines[c]->Process(x);
        return x + int64_t(d) * fb / 100;
    };
    if (!ProcessSelectedSamples(frame, echo)) return false;
    frame.Finish();
    return true;
}

namespace {

// The flanger over frames [p, p + m) of channel c in place in the store's
// window, which holds them from base on and, past them, the frames that
// the mirror takes in as it advances (0 past the take's length): frame
// p + j mixes with its copy at positions[j] sixteenths, as the loop's
// frame by frame path does.
template <int kBytes, int kChannels>
void FlangerSpan(uint8_t* base, int c, uint32_t p, uint32_t m, uint32_t length, const int64_t* positions,
                 TChannelMirror& mirror) {
    constexpr uint32_t kAlign = kChannels * kBytes;
    uint8_t* channel = base + c * kBytes;
    const uint32_t ahead = mirror.Ahead();
    const auto sampleAt = [&mirror](uint64_t n) { return mirror.At(n); };
    for (uint32_t j = 0; j < m; ++j) {
        const uint32_t n = p + j;
        const int32_t copy = positions[j] < 0 ? 0 : Interpolated16(sampleAt, uint64_t(positions[j]));
        const int16_t y = int16_t((mirror.At(n) + copy) / 2);
        EncodeSample<kBytes>(channel + j * kAlign, y);
        mirror.Written(n, y);
        const bool inside = uint64_t(n) + 1 + ahead < length;
        mirror.Advance(n, inside ? DecodeSample<kBytes>(channel + (j + 1 + ahead) * kAlign) : int16_t(0));
    }
}

using TFlangerSpan = void (*)(uint8_t*, int, uint32_t, uint32_t, uint32_t, const int64_t*, TChannelMirror&);

TFlangerSpan FlangerSpanFor(const TPcmFormat& format) {
    if (format.BytesPerSample() == 1) return format.channels == 1 ? FlangerSpan<1, 1> : FlangerSpan<1, 2>;
    return format.channels == 1 ? FlangerSpan<2, 1> : FlangerSpan<2, 2>;
}

}  // namespace

bool Flanger(TSample& take, float frequency, uint32_t maxDelay, TStatusLine* status) {
    TEffectFrame frame(take, status, "Calculating flanger");
    if (!frame.Begin()) return false;
    const TChannelList channels(take);
    const uint32_t start = take.Mark().From();
    const uint32_t end = take.Mark().To();
    const uint32_t len = end - start;
    TSineOscillator osc(frequency, int32_t(take.Format().samplesPerSec), int16_t(16 * maxDelay), false);
    if (len > maxDelay) {
        // The copy is read up to maxDelay frames (and the phasor's drift)
        // either side of maxDelay / 32 frames ahead, partly where this loop
        // has already written.
        const uint32_t reach = maxDelay + maxDelay / 16 + 4, ahead = reach + maxDelay / 32;
        std::optional<TChannelMirror> mirrors[2];
        for (int k = 0; k < channels.count; ++k)
            mirrors[channels.channel[k]].emplace(take, channels.channel[k], reach, ahead);
        if (!frame.MemoryReady()) return false;
        for (int k = 0; k < channels.count; ++k) mirrors[channels.channel[k]]->Start(start);
        const uint32_t last = end - maxDelay, length = take.Length();
        // Between two progress points, the frames and those the mirrors take
        // in lie in the store's window, written in place.
        const bool inWindow = uint64_t(kPumpFrames + ahead + 1) * take.BlockAlign() <= TDataStore::kWindowBytes;
        const TFlangerSpan span = FlangerSpanFor(take.Format());
        for (uint32_t p = start; p < last;) {
            if (inWindow && p % kPumpFrames != 0) {
                const uint32_t point = std::min(last, (p / kPumpFrames + 1) * kPumpFrames);
                const uint32_t m = point - p;
                int64_t positions[kPumpFrames];
                for (uint32_t j = 0; j < m; ++j) positions[j] = 16 * int64_t(p + j) + maxDelay / 2 + osc.Next();
                uint8_t* base = take.EditFrames(p, m, m + ahead + 1).data;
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
                TChannelMirror& mirror = *mirrors[c];
                const auto sampleAt = [&](uint64_t n) { return mirror.At(n); };
                const int32_t copy = position < 0 ? 0 : Interpolated16(sampleAt, uint64_t(position));
                const int16_t y = int16_t((mirror.At(p) + copy) / 2);
                take.WriteSample(p, c, y);
                mirror.Written(p, y);
            }
            for (int k = 0; k < channels.count; ++k) mirrors[channels.channel[k]]->Advance(p);
            ++p;
        }
    }
    frame.Finish();
    return true;
}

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
template <int kBytes, int kChannels, bool kChecked>
TAMSORA_SAMPLE_TARGETS void ChorusSpan(int32_t volume, uint8_t* base, int c, uint32_t p, uint32_t m,
                                       uint32_t length, const uint32_t* o1, const uint32_t* o2, uint32_t& clipped) {
    constexpr uint32_t kAlign = kChannels * kBytes;
    uint8_t* channel = base + c * kBytes;
    // Frame p + i.
    const auto sampleAt = [channel, p, length](uint32_t i) -> int32_t {
        if (kChecked && uint64_t(p) + i >= length) return 0;
        return DecodeSample<kBytes>(channel + i * kAlign);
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
    int16_t y[kPumpFrames];
    for (uint32_t j = 0; j < m; ++j) {
        const int32_t w1 = Between16(a0[j], a1[j], int32_t(o1[j] & 15));
        const int32_t w2 = Between16(b0[j], b1[j], int32_t(o2[j] & 15));
        y[j] = TSample::ClampCounting(MixedVoices(x[j], x[j] + w1 + w2, volume), limited);
    }
    for (uint32_t j = 0; j < m; ++j) EncodeSample<kBytes>(channel + j * kAlign, y[j]);
    clipped += limited;
}

using TChorusSpan = void (*)(int32_t, uint8_t*, int, uint32_t, uint32_t, uint32_t, const uint32_t*, const uint32_t*,
                             uint32_t&);

template <bool kChecked>
TChorusSpan ChorusSpanFor(const TPcmFormat& format) {
    if (format.BytesPerSample() == 1)
        return format.channels == 1 ? ChorusSpan<1, 1, kChecked> : ChorusSpan<1, 2, kChecked>;
    return format.channels == 1 ? ChorusSpan<2, 1, kChecked> : ChorusSpan<2, 2, kChecked>;
}

}  // namespace

TAMSORA_SAMPLE_TARGETS bool Chorus(TSample& take, float frequency, uint32_t maxDelay, int16_t volume,
                                   TStatusLine* status) {
    const uint32_t rate = take.Format().samplesPerSec;
    const int16_t d20 = int16_t(int32_t(rate * 0.02));
    const int16_t d25 = int16_t(int32_t(rate * 0.025));
    const uint32_t start = take.Mark().From();
    const uint32_t end = take.Mark().To();
    const uint32_t len = end - start;
    if (int64_t(maxDelay) + d25 > int64_t(len)) return true;
    TEffectFrame frame(take, status, "Calculating chorus");
    if (!frame.Begin()) return false;
    const TChannelList channels(take);
    const int64_t stop = int64_t(end) - maxDelay - d25;
    TProgramRandom& random = take.Services().Random();
    TChorusVoices voices{TRandomLfo(random, frequency, int32_t(rate)),
                         TRandomLfo(random, frequency * 1.1f, int32_t(rate)), d20, d25, int64_t(maxDelay) * 16, volume};
    const uint32_t ahead = maxDelay + uint32_t(d25) / 16 + 2;
    const auto halted = [&](uint32_t p, int c) {
        return p % kPumpFrames == 0 && frame.Halted(p - start, len - maxDelay, int16_t(c),
                                                    int16_t(take.Format().channels), take.ChannelSelection());
    };
    const uint32_t align = take.BlockAlign();
    if (uint64_t(kPumpFrames + ahead + 1) * align <= TDataStore::kWindowBytes && volume >= 0 && volume <= 100) {
        // The frames between two progress points and what they read ahead
        // lie in the store's window, read and written in place.
        const uint32_t length = take.Length();
        const bool bytes1 = take.Format().BytesPerSample() == 1;
        const TChorusSpan unchecked = ChorusSpanFor<false>(take.Format()), checked = ChorusSpanFor<true>(take.Format());
        for (int k = 0; k < channels.count; ++k) {
            const int c = channels.channel[k];
            for (uint32_t p = start; p < stop;) {
                const uint32_t point = uint32_t(std::min<int64_t>(stop, (p / kPumpFrames + 1) * int64_t(kPumpFrames)));
                uint8_t* base = take.EditFrames(p, point - p, point - p + ahead + 1).data;
                if (!base) return false;
                const auto sampleAt = [base, p, align, length, bytes1, c](uint64_t n) -> int32_t {
                    const uint8_t* at = base + (n - p) * align;
                    return n >= length ? 0 : bytes1 ? DecodeSample<1>(at + c) : DecodeSample<2>(at + 2 * c);
                };
                if (p % kPumpFrames == 0) {
                    // A progress point: its pump may move the window.
                    const int64_t y = voices.Value(p, sampleAt);
                    if (halted(p, c)) return false;
                    take.WriteClampedSample(p, c, y);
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
                take.AddClippedSamples(clipped);
                p = point;
            }
        }
    } else {
        // Longer delays (and volumes past 100 %): each channel in a ring of its own.
        std::optional<TChannelMirror> mirrors[2];
        for (int k = 0; k < channels.count; ++k)
            mirrors[channels.channel[k]].emplace(take, channels.channel[k], 0, ahead);
        if (!frame.MemoryReady()) return false;
        for (int k = 0; k < channels.count; ++k) {
            const int c = channels.channel[k];
            TChannelMirror& mirror = *mirrors[c];
            const auto sampleAt = [&](uint64_t n) { return mirror.At(n); };
            mirror.Start(start);
            for (uint32_t p = start; p < stop; ++p) {
                const int64_t y = voices.Value(p, sampleAt);
                if (halted(p, c)) return false;
                take.WriteClampedSample(p, c, y);
                mirror.Advance(p);
            }
        }
    }
    frame.Finish();
    return true;
}

bool EnhanceStereo(TSample& take, uint16_t leftMs, uint16_t rightMs, float gain, TStatusLine* status) {
    if (take.Format().channels != 2) {
        take.Services().ErrorBox("This is no stereo take.  Export to stereo and reload before trying again.", "");
        return false;
    }
    TEffectFrame frame(take, status, "Enhancing stereo effect");
    if (!frame.Begin()) return false;
    const uint64_t rate = take.Format().samplesPerSec;
    const uint32_t start = take.Mark().From();
    const uint32_t end = take.Mark().To();
    const int32_t g = int32_t(gain * 1024);
    TScaledDelay lineL(LineLength(leftMs * rate / 1000, end - start), g);
    TScaledDelay lineR(LineLength(rightMs * rate / 1000, end - start), g);
    // Each frame feeds both lines, whichever channels are written.
    int64_t out[2] = {0, 0};
    const auto cross = [&](uint32_t, const int16_t* x) {
        out[0] = x[0] + int64_t(lineL.Process(x[1]));
        out[1] = x[1] + int64_t(lineR.Process(x[0]));
    };
    if (!ProcessSelectedSamples(frame, cross, [&](int c, int16_t) { return out[c]; })) return false;
    frame.Finish();
    return true;
}

// Float arithmetic, as the command computes it: 44100 × 0.01f gives 441.
uint32_t EchoFrames(uint32_t rate, float delay) { return uint32_t(float(rate) * delay); }

uint32_t FlangerFrames(uint32_t rate, int32_t delay) { return uint32_t(int64_t(delay) * rate / 10000); }

uint32_t ChorusFrames(uint32_t rate, float delay) { return uint32_t(float(rate) * delay / 1000.0f); }

namespace {

uint32_t Rate(const TSample& take) { return take.Format().samplesPerSec; }

TEffectOperation EchoOperation(uint32_t delayFrames, int feedbackPercent) {
    return [=](TSample& t, TStatusLine* s) { return Echo(t, delayFrames, feedbackPercent, s); };
}

TEffectOperation FlangerOperation(float frequency, uint32_t maxDelay) {
    return [=](TSample& t, TStatusLine* s) { return Flanger(t, frequency, maxDelay, s); };
}

TEffectOperation ChorusOperation(float frequency, uint32_t maxDelay, int16_t volume) {
    return [=](TSample& t, TStatusLine* s) { return Chorus(t, frequency, maxDelay, volume, s); };
}

TEffectOperation StereoOperation(uint16_t leftMs, uint16_t rightMs, float gain) {
    return [=](TSample& t, TStatusLine* s) { return EnhanceStereo(t, leftMs, rightMs, gain, s); };
}

constexpr TEffectOption kEchoOptions[] = {
    WholeOption("delay", "FRAMES", UINT32_MAX, "the delay in frames"),
    WholeOption("feedback", "PCT", 100, "the part of the echo fed back, in percent"),
};

constexpr TEffectOption kFlangerOptions[] = {
    NumberOption("frequency", "HZ", 0, kUnbounded, "the modulation frequency in Hz"),
    WholeOption("delay", "FRAMES", UINT32_MAX, "the maximum delay in frames"),
};

constexpr TEffectOption kChorusOptions[] = {
    NumberOption("frequency", "HZ", 0, kUnbounded, "the modulation frequency in Hz"),
    WholeOption("delay", "FRAMES", UINT32_MAX, "the maximum delay in frames"),
    WholeOption("volume", "PCT", 100, "the effect volume in percent"),
};

constexpr TEffectOption kStereoOptions[] = {
    WholeOption("left-ms", "L", UINT16_MAX, "the delay of the right channel fed into the left, in ms"),
    WholeOption("right-ms", "R", UINT16_MAX, "the delay of the left channel fed into the right, in ms"),
    NumberOption("gain", "G", 0, 1, "the gain of the channel fed across, linear"),
};

}  // namespace

constinit const TEffectDescriptor kEchoEffect = {
    .name = "echo",
    .options = kEchoOptions,
    .undoName = "Echo",
    .command = TCommand::Echo,
    .dialogTemplate = "ECHODIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, EchoOperation(v.Whole("delay"), int(v.Whole("feedback"))));
    },
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        return Ready(out, EchoOperation(EchoFrames(Rate(take), p.kept.echoDelay), p.kept.echoFeedback));
    },
};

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
        return Ready(out, FlangerOperation(p.kept.flangerFrequency, FlangerFrames(Rate(take), p.kept.flangerDelay)));
    },
};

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
        return Ready(out, ChorusOperation(kept.chorusFrequency, ChorusFrames(Rate(take), kept.chorusDelay),
                                          kept.chorusVolume));
    },
};

constinit const TEffectDescriptor kStereoEnhanceEffect = {
    .name = "stereo",
    .options = kStereoOptions,
    .undoName = "Stereo Enhance",
    .command = TCommand::StereoEnhance,
    .dialogTemplate = "STEREOENHANCEDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, StereoOperation(uint16_t(v.Whole("left-ms")), uint16_t(v.Whole("right-ms")),
                                          float(v.Number("gain"))));
    },
    .fromSettings = [](const TEffectParameters& p, TSample&, TPreparedEffect& out) {
        const TEffectSettings& kept = p.kept;
        return Ready(out, StereoOperation(uint16_t(kept.stereoLeftDelay), uint16_t(kept.stereoRightDelay),
                                          kept.stereoGain));
    },
};
