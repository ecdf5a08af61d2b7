#include <functional>

#include "effect_test_support.h"
#include "effects/buffer_frame.h"
#include "effects/delay.h"
#include "effects/equalizer.h"
#include "effects/level.h"
#include "effects/normalize.h"
#include "effects/reverb.h"
#include "effects/timescale.h"

namespace {

// Every built-in effect on a sound buffer (no take, no file, no window)
// gives the bytes, length, marked range and limited samples it gives on a
// take holding the same sound.

struct TEffectCase {
    const char* name;
    std::function<bool(TEffectTarget, TProgressToken&)> run;
};

// The chorus's offsets from a sequence of the test's own, the same for each run.
bool SeededChorus(TEffectTarget target, TProgressToken& progress) {
    TProgramRandom random;
    return Chorus(target, 5.0f, 22, 100, progress, random);
}

bool SmallReverb(TEffectTarget target, TProgressToken& progress) {
    const float combCycles[] = {0.0297f, 0.0371f}, combTimes[] = {1.5f, 1.2f};
    const float allPassCycles[] = {0.005f}, allPassTimes[] = {0.1f};
    return Reverb(target, 0.4f, combCycles, combTimes, allPassCycles, allPassTimes, 0.01f, 6, 2, 1, progress);
}

bool SixBands(TEffectTarget target, TProgressToken& progress) {
    const int32_t centres[] = {100, 300, 1000, 2000, 5000, 10000};
    const float bandwidths[] = {1, 1, 0.5f, 1, 2, 1};
    const float gains[] = {0.5f, 2, 0.25f, 4, 1, 1.5f};
    return Equalize(target, centres, bandwidths, gains, 6, 0.9f, progress);
}

bool TransposeKeepingDuration(TEffectTarget target, TProgressToken& progress) {
    return Resample(target, 1.4983f, true, true, progress, "Transposing") && TimeStretch(target, 1.4983f, true, progress);
}

const TEffectCase kEffects[] = {
    {"Volume", [](TEffectTarget t, TProgressToken& p) { return AdjustVolume(t, 170, p); }},
    {"FadeIn", [](TEffectTarget t, TProgressToken& p) { return Fade(t, kFadeIn, 0, p); }},
    {"FadeOutLinear", [](TEffectTarget t, TProgressToken& p) { return Fade(t, kFadeOut, 1, p); }},
    {"DcOffset", [](TEffectTarget t, TProgressToken& p) { return RemoveDcOffset(t, p); }},
    {"Reverse", [](TEffectTarget t, TProgressToken& p) { return Reverse(t, p); }},
    {"Compressor", [](TEffectTarget t, TProgressToken& p) { return Compress(t, 0.2f, 0.25f, p); }},
    {"Echo", [](TEffectTarget t, TProgressToken& p) { return Echo(t, 441, 70, p); }},
    {"Flanger", [](TEffectTarget t, TProgressToken& p) { return Flanger(t, 2.0f, 44, p); }},
    {"Chorus", SeededChorus},
    {"StereoEnhance", [](TEffectTarget t, TProgressToken& p) { return EnhanceStereo(t, 3, 5, 0.8f, p); }},
    {"Reverb", SmallReverb},
    {"Equalizer", SixBands},
    {"LowPass", [](TEffectTarget t, TProgressToken& p) { return LowPass(t, 2000, p); }},
    {"TransposeUp", [](TEffectTarget t, TProgressToken& p) { return Resample(t, 1.5f, true, false, p, "Transposing"); }},
    {"TransposeDown", [](TEffectTarget t, TProgressToken& p) { return Resample(t, 0.8f, true, false, p, "Transposing"); }},
    {"TransposeKeepingDuration", TransposeKeepingDuration},
    {"StretchLonger", [](TEffectTarget t, TProgressToken& p) { return TimeStretch(t, 1.5f, false, p); }},
    {"StretchShorter", [](TEffectTarget t, TProgressToken& p) { return TimeStretch(t, 0.7f, false, p); }},
    {"Gain", [](TEffectTarget t, TProgressToken& p) { return ApplyGain(t, 1.7, "Normalizing", p); }},
    {"HighPass", [](TEffectTarget t, TProgressToken& p) { return HighPass(t, 300, 24, p); }},
    {"Limiter", [](TEffectTarget t, TProgressToken& p) { return Limit(t, -3, 30, p); }},
};

struct TSoundCase {
    const char* name;
    uint16_t channels, bits;
    uint32_t rate;
    int selection;
    uint32_t from, to;  // 0, 0: the whole sound
};

const TSoundCase kSounds[] = {
    {"Stereo16", 2, 16, 44100, 3, 0, 0},
    {"Mono8", 1, 8, 22050, 1, 0, 0},
    {"RightOfStereo16InARange", 2, 16, 44100, 2, 1003, 10500},
};

class TEffectBufferTest : public TEffectTest,
                          public ::testing::WithParamInterface<std::tuple<TEffectCase, TSoundCase>> {};

TEST_P(TEffectBufferTest, ABufferGetsWhatATakeGets) {
    const auto& [effect, sound] = GetParam();
    constexpr uint32_t kFrames = 12000;
    std::vector<int16_t> samples = NoiseSamples(kFrames, sound.channels, 5, 3);
    const std::vector<int16_t> tone = ToneSamples(TWaveShape::Sine, 20000, 100, kFrames, sound.channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(samples[i] / 2 + tone[i]);
    const uint32_t to = sound.to ? sound.to : kFrames;

    auto take = Take(samples, sound.channels, sound.rate, sound.bits);
    take->Mark().Set(sound.from, to);
    take->SetChannelSelection(sound.selection);
    const bool onTake = effect.run(*take, quiet);

    const std::vector<uint8_t> image = MakeWaveImage(take->Format(), samples);
    TSoundBuffer buffer{take->Format(), {image.begin() + kWaveHeaderBytes, image.end()}, sound.from, to,
                        sound.selection};
    const bool onBuffer = effect.run(buffer, quiet);

    EXPECT_EQ(onBuffer, onTake);
    ASSERT_EQ(buffer.Length(), take->Length());
    const std::vector<uint8_t> file = ReadFileBytes(take->Store().Path());
    ASSERT_GE(file.size(), kWaveHeaderBytes + buffer.bytes.size());
    EXPECT_TRUE(std::equal(buffer.bytes.begin(), buffer.bytes.end(), file.begin() + kWaveHeaderBytes));
    EXPECT_EQ(buffer.from, take->Mark().From());
    EXPECT_EQ(buffer.to, take->Mark().To());
    EXPECT_EQ(buffer.clipped, take->ClippedSamples());
    if (onTake && sound.channels == 2 && effect.name != std::string("TransposeKeepingDuration")) {
        EXPECT_NE(buffer.bytes, std::vector<uint8_t>(image.begin() + kWaveHeaderBytes, image.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEffect, TEffectBufferTest,
                         ::testing::Combine(::testing::ValuesIn(kEffects), ::testing::ValuesIn(kSounds)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "On" + std::get<1>(info.param).name;
                         });

// A token that asks for a halt at its first poll and records what it was told.
class THaltingToken final : public TProgressToken {
public:
    std::vector<std::pair<uint32_t, uint32_t>> reports;  // done, total
    int polls = 0;

    void Progress(const std::string&, uint32_t done, uint32_t total, int16_t, int16_t, int16_t, bool) override {
        reports.emplace_back(done, total);
    }
    bool HaltRequested() override { return ++polls == 1; }
    void Error(const std::string&) override {}
};

// The runner polls the token at the first progress point (frame 80, a
// multiple of 40): the frames up to it are done, the rest stay as they were.
TEST(TEffectBufferHaltTest, AHaltAtTheFirstProgressPointLeavesTheRestAsItWas) {
    const std::vector<int16_t> samples = RampSamples(400, 2);
    const std::vector<uint8_t> image = MakeWaveImage(TPcmFormat::Make(44100, 16, 2), samples);
    TSoundBuffer buffer{TPcmFormat::Make(44100, 16, 2), {image.begin() + kWaveHeaderBytes, image.end()}, 50, 300, 3};
    THaltingToken token;
    EXPECT_FALSE(AdjustVolume(buffer, 50, token));
    EXPECT_EQ(token.polls, 1);
    EXPECT_EQ(token.reports, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {30, 250}}));
    for (uint32_t f = 0; f < 400; ++f)
        for (int c = 0; c < 2; ++c) {
            const int16_t x = samples[f * 2 + c];
            const int16_t y = TSample::ReadImageSample(buffer.format, buffer.bytes.data(), f, c);
            EXPECT_EQ(y, f >= 50 && f <= 80 ? int16_t(x * 50 / 100) : x) << f;
        }
}

}  // namespace
