#include "delay.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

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

TRandomLfo::TRandomLfo(float frequency, int32_t rate) {
    const double half = std::trunc(rate / (2.0 * frequency));
    half_ = !(half >= 1) ? 1 : half > INT32_MAX ? INT32_MAX : int32_t(half);
    value_ = int16_t(ProgramRandom());
    StartSegment(int16_t(ProgramRandom() - value_));
}

namespace {

// A sample at a position in sixteenths of a frame, silence before the take.
inline int32_t Interpolated(TSample& take, int64_t position, int channel) {
    return position < 0 ? 0 : take.ReadSampleInterpolated(uint64_t(position), channel, 16);
}

}  // namespace

bool Echo(TSample& take, uint32_t delayFrames, int feedbackPercent, TStatusLine* status) {
    TEffectFrame frame(take, status, "Calculating echo");
    if (!frame.Begin()) return false;
    const int32_t fb = feedbackPercent;
    const int32_t gain = int32_t(fb / 100.0 * 1024);
    const uint32_t n = LineLength(delayFrames, take.Mark().Length());
    std::deque<TFeedbackDelay> lines;  // rings do not move
    for (int c = 0; c < take.Format().channels; ++c) lines.emplace_back(n, gain);
    const auto echo = [&](int c, int16_t x) {
        const int32_t d = lines[c].Process(x);
        return x + int64_t(d) * fb / 100;
    };
    if (!ProcessSelectedSamples(frame, echo)) return false;
    frame.Finish();
    return true;
}

bool Flanger(TSample& take, float frequency, uint32_t maxDelay, TStatusLine* status) {
    TEffectFrame frame(take, status, "Calculating flanger");
    if (!frame.Begin()) return false;
    const TChannelList channels(take);
    const uint32_t start = take.Mark().From();
    const uint32_t end = take.Mark().To();
    const uint32_t len = end - start;
    TSineOscillator osc(frequency, int32_t(take.Format().samplesPerSec), int16_t(16 * maxDelay), false);
    if (len > maxDelay) {
        for (uint32_t p = start; p < end - maxDelay; ++p) {
            const int64_t position = 16 * int64_t(p) + maxDelay / 2 + osc.Next();
            for (int k = 0; k < channels.count; ++k) {
                const int c = channels.channel[k];
                if (p % kPumpFrames == 0 && frame.Halted(p - start, len)) return false;
                take.WriteSample(p, c, int16_t((take.ReadSample(p, c) + Interpolated(take, position, c)) / 2));
            }
        }
    }
    frame.Finish();
    return true;
}

bool Chorus(TSample& take, float frequency, uint32_t maxDelay, int16_t volume, TStatusLine* status) {
    const uint32_t rate = take.Format().samplesPerSec;
    const int16_t d20 = int16_t(int32_t(rate * 0.02));
    const int16_t d25 = int16_t(int32_t(rate * 0.025));
    const uint32_t start = take.Mark().From();
    const uint32_t end = take.Mark().To();
    const uint32_t len = end - start;
    if (int64_t(maxDelay) + d25 > int64_t(len)) return true;
    TEffectFrame frame(take, status, "Calculating chorus");
    if (!frame.Begin()) return false;
    TRandomLfo lfo1(frequency, int32_t(rate));
    TRandomLfo lfo2(frequency * 1.1f, int32_t(rate));
    const TChannelList channels(take);
    const int64_t stop = int64_t(end) - maxDelay - d25;
    const int64_t a16 = int64_t(maxDelay) * 16;
    for (int k = 0; k < channels.count; ++k) {
        const int c = channels.channel[k];
        for (uint32_t p = start; p < stop; ++p) {
            const int32_t x = take.ReadSample(p, c);
            const int64_t here = 16 * int64_t(p);
            const int32_t w1 = Interpolated(take, here + d20 + lfo1.Next() * a16 / 32767, c);
            const int32_t w2 = Interpolated(take, here + d25 + lfo2.Next() * a16 / 32767, c);
            const int32_t s = x + w1 + w2;
            if (p % kPumpFrames == 0 &&
                frame.Halted(p - start, len - maxDelay, int16_t(c), int16_t(take.Format().channels),
                             take.ChannelSelection()))
                return false;
            take.WriteClampedSample(p, c, (int64_t(s / 3) * volume + int64_t(x) * (100 - volume)) / 100);
        }
    }
    frame.Finish();
    return true;
}

bool EnhanceStereo(TSample& take, uint16_t leftMs, uint16_t rightMs, float gain, TStatusLine* status) {
    if (take.Format().channels != 2) {
        Context().ErrorBox("This is no stereo take.  Export to stereo and reload before trying again.", "");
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
    if (!frame.MemoryReady()) return false;
    const bool left = take.ChannelSelection() & ChannelBit(0);
    const bool right = take.ChannelSelection() & ChannelBit(1);
    TFrameReader source(take);
    for (uint32_t p = start; p < end; ++p) {
        const int16_t* x = source.Frame(p);
        const int32_t l = x[0];
        const int32_t r = x[1];
        const int64_t l2 = l + int64_t(lineL.Process(r));
        const int64_t r2 = r + int64_t(lineR.Process(l));
        if (p % kPumpFrames == 0 && frame.Halted(p - start, end - start)) return false;
        if (left) take.WriteClampedSample(p, 0, l2);
        if (right) take.WriteClampedSample(p, 1, r2);
    }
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
