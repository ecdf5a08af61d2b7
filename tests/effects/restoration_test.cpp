#include <gtest/gtest.h>

#include <algorithm>
#include <complex>

#include "effect_test_support.h"
#include "effects/click_removal.h"
#include "effects/hum_removal.h"
#include "effects/noise_profile.h"
#include "effects/noise_reduction.h"
#include "effects/real_fft.h"
#include "restoration_fixtures.h"

using namespace restoration;

namespace {

constexpr uint32_t kNoiseFrames = 2 * kRate;

class RestorationTest : public TEffectTest {
protected:
    std::unique_ptr<TSample> MonoTake(const std::vector<double>& x) { return Take(Rounded(x), 1, kRate); }

    TNoiseProfile Learn(TSample& take, uint32_t from, uint32_t to) {
        take.Mark().Push(from, to);
        TNoiseProfile profile;
        std::string error;
        EXPECT_TRUE(LearnNoiseProfile(take, profile, error)) << error;
        take.Mark().Back();
        return profile;
    }
};

// The mean power spectrum (dB) of x[from, to) in Hann frames of n points.
std::vector<double> MeanSpectrumDb(const std::vector<int16_t>& x, size_t from, size_t to, uint32_t n) {
    TRealFft fft(n);
    const std::vector<float> window = HannWindow(n);
    std::vector<double> sum(fft.Bins(), 0.0);
    std::vector<float> frame(n);
    std::vector<std::complex<float>> bins(fft.Bins());
    int frames = 0;
    for (size_t at = from; at + n <= to; at += n / 2, ++frames) {
        for (uint32_t i = 0; i < n; ++i) frame[i] = float(x[at + i]) * window[i];
        fft.Forward(frame.data(), bins.data());
        for (uint32_t b = 0; b < fft.Bins(); ++b) sum[b] += std::norm(bins[b]);
    }
    for (double& s : sum) s = 10 * std::log10(s / frames + 1e-9);
    return sum;
}

TEST(RealFftTest, InverseGivesTheSamplesBackAndForwardIsTheTransform) {
    const uint32_t n = 64;
    std::vector<float> x(n), back(n);
    for (uint32_t i = 0; i < n; ++i) x[i] = float(std::sin(0.3 * i) + 0.1 * i - (i % 5));
    TRealFft fft(n);
    std::vector<std::complex<float>> bins(fft.Bins());
    fft.Forward(x.data(), bins.data());
    for (uint32_t k = 0; k < fft.Bins(); ++k) {
        std::complex<double> direct = 0;
        for (uint32_t i = 0; i < n; ++i) direct += double(x[i]) * std::polar(1.0, -2 * std::numbers::pi * k * i / n);
        EXPECT_NEAR(bins[k].real(), direct.real(), 1e-3) << k;
        EXPECT_NEAR(bins[k].imag(), direct.imag(), 1e-3) << k;
    }
    fft.Inverse(bins.data(), back.data());
    for (uint32_t i = 0; i < n; ++i) EXPECT_NEAR(back[i], x[i], 1e-4) << i;
}

// A 1 kHz tone from 2 s on, pink noise at −30 dBFS throughout.
std::vector<double> ToneInNoise() {
    std::vector<double> x = PinkNoise(6 * kRate, -30);
    AddSine(x, 8231, 1000, kNoiseFrames, 6 * kRate);
    return x;
}

TEST_F(RestorationTest, NoiseReductionLowersTheNoiseAsAskedAndKeepsTheTone) {
    const std::vector<double> x = ToneInNoise();
    const std::vector<int16_t> before = Rounded(x);
    for (const double reduction : {18.0, 36.0}) {
        auto take = MonoTake(x);
        const TNoiseProfile profile = Learn(*take, 0, kNoiseFrames);
        ASSERT_TRUE(ReduceNoise(*take, profile, {.reductionDb = reduction}, progress));
        const std::vector<int16_t> after = TakeSamples(*take);
        // The noise-only stretch, away from the tone's onset.
        const size_t a = kRate / 10, b = kNoiseFrames - kRate / 10;
        EXPECT_NEAR(RmsDb(before, a, b) - RmsDb(after, a, b), reduction, 3) << reduction;
        EXPECT_NEAR(ToneDb(after, 1000, 3 * kRate, 5 * kRate), ToneDb(before, 1000, 3 * kRate, 5 * kRate), 0.5);
        // No musical noise: the residual's spectrum has no bin standing out.
        const std::vector<double> spectrum = MeanSpectrumDb(after, a, b, 1024);
        for (size_t k = 4; k + 4 < spectrum.size(); ++k) {
            double neighbours = 0;
            for (size_t j = k - 3; j <= k + 3; ++j)
                if (j != k) neighbours += std::pow(10.0, spectrum[j] / 10);
            EXPECT_LT(spectrum[k] - 10 * std::log10(neighbours / 6), 10) << "bin " << k << " at " << reduction;
        }
    }
}

TEST_F(RestorationTest, NoiseReductionKeepsTheEnvelopeOfSpeechLikeSound) {
    // A harmonic series on 150 Hz, its level swinging by half at 4 Hz.
    const uint32_t frames = 5 * kRate;
    std::vector<double> clean(frames, 0.0);
    for (uint32_t i = kNoiseFrames; i < frames; ++i) {
        const double envelope = 0.75 + 0.25 * std::sin(2 * std::numbers::pi * 4 * i / kRate);
        for (int h = 1; h <= 20; ++h)
            clean[i] += envelope * 8000 / h * std::sin(2 * std::numbers::pi * 150 * h * i / kRate);
    }
    std::vector<double> noisy = PinkNoise(frames, -30);
    for (uint32_t i = 0; i < frames; ++i) noisy[i] += clean[i];
    auto take = MonoTake(noisy);
    const TNoiseProfile profile = Learn(*take, 0, kNoiseFrames);
    ASSERT_TRUE(ReduceNoise(*take, profile, {.reductionDb = 18}, progress));
    const std::vector<int16_t> after = TakeSamples(*take), reference = Rounded(clean);
    const size_t piece = kRate / 50;  // 20 ms
    for (size_t at = kNoiseFrames + kRate / 10; at + piece <= frames - kRate / 20; at += piece)
        EXPECT_NEAR(RmsDb(after, at, at + piece), RmsDb(reference, at, at + piece), 1) << at;
}

TEST_F(RestorationTest, NoiseReductionOfPartOfATakeJoinsTheSoundAround) {
    const std::vector<double> x = ToneInNoise();
    auto take = MonoTake(x);
    const TNoiseProfile profile = Learn(*take, 0, kNoiseFrames);
    const uint32_t from = 3 * kRate, to = 4 * kRate;
    take->Mark().Push(from, to);
    ASSERT_TRUE(ReduceNoise(*take, profile, {.reductionDb = 24}, progress));
    const std::vector<int16_t> before = Rounded(x), after = TakeSamples(*take);
    for (size_t i = 0; i < before.size(); ++i)
        if (i < from || i >= to) {
            ASSERT_EQ(after[i], before[i]) << i;
        }
    // At the mark's ends the sound as it was and the cleaned one meet within
    // what one sample of the noise changes.
    for (const size_t edge : {size_t(from), size_t(to - 1)})
        EXPECT_LT(std::abs(after[edge] - before[edge]), 200) << edge;
}

TEST_F(RestorationTest, NoiseProfileNeedsAWholeFrameAndTheTakesRate) {
    auto take = MonoTake(PinkNoise(kRate, -30));
    take->Mark().Push(0, NoiseFrameSize(kRate) - 1);
    TNoiseProfile profile;
    std::string error;
    EXPECT_FALSE(LearnNoiseProfile(*take, profile, error));
    EXPECT_EQ(error, "The noise stretch is too short: mark at least 47 ms of noise.");
    take->Mark().Back();
    profile = Learn(*take, 0, kRate);
    profile.rate = 48000;
    EXPECT_FALSE(ReduceNoise(*take, profile, {}, progress));
    ASSERT_EQ(TestContext().errors.size(), 1u);
    EXPECT_EQ(TestContext().errors[0], "The noise profile was learned at 48000 Hz, the take has 44100 Hz.");
}

TEST(NoiseProfileFileTest, ReadsWhatItWritesAndRefusesAnythingElse) {
    TNoiseProfile profile{44100, 256, {std::vector<float>(129, 2.5f), std::vector<float>(129, 0.0f)}};
    profile.power[0][7] = 1.25e9f;
    const std::string text = FormatNoiseProfile(profile);
    TNoiseProfile read;
    std::string error;
    ASSERT_TRUE(ParseNoiseProfile(text, read, error)) << error;
    EXPECT_EQ(read.rate, 44100u);
    EXPECT_EQ(read.size, 256u);
    EXPECT_EQ(read.power, profile.power);

    const std::string header = "Tamsora noise profile 1\nrate 44100\nsize 256\nchannels 1\n";
    std::string ones;
    for (int i = 0; i < 129; ++i) ones += " 1";
    const struct {
        std::string text;
        const char* why;
    } kBad[] = {
        {"", "it is not a noise profile"},
        {"Tamsora noise profile 2\n", "it is not a noise profile"},
        {"Tamsora noise profile 1", "its \"rate\" line is missing or out of range"},
        {"Tamsora noise profile 1\nrate 0\nsize 256\nchannels 1\n0" + ones, "its \"rate\" line is missing or out of range"},
        {"Tamsora noise profile 1\nrate 44100\nsize 300\nchannels 1\n0" + ones, "its size is not a power of two"},
        {"Tamsora noise profile 1\nrate 44100\nsize 256\nchannels 9\n0" + ones,
         "its \"channels\" line is missing or out of range"},
        {header + "1" + ones, "channel 0 is missing"},
        {header + "0" + ones.substr(2), "channel 0 has a missing or invalid power"},
        {header + "0 nan" + ones.substr(2), "channel 0 has a missing or invalid power"},
        {header + "0 -1" + ones.substr(2), "channel 0 has a missing or invalid power"},
        {header + "0" + ones + " 1", "it holds more than its channels"},
    };
    for (const auto& bad : kBad) {
        EXPECT_FALSE(ParseNoiseProfile(bad.text, read, error)) << bad.text;
        EXPECT_EQ(error, bad.why) << bad.text;
    }
}

// Music-like sound: three tones with slow vibrato.
std::vector<double> Music(uint32_t frames) {
    std::vector<double> x(frames, 0.0);
    double phase[3] = {0, 0, 0};
    const double hz[3] = {220, 554, 1318}, amplitude[3] = {6000, 3000, 1500};
    for (uint32_t i = 0; i < frames; ++i)
        for (int k = 0; k < 3; ++k) {
            phase[k] += 2 * std::numbers::pi * hz[k] * (1 + 0.01 * std::sin(2 * std::numbers::pi * 0.7 * i / kRate)) / kRate;
            x[i] += amplitude[k] * std::sin(phase[k]);
        }
    return x;
}

TEST_F(RestorationTest, ClickRemovalRepairsEveryClickAndNothingElse) {
    const uint32_t frames = 10 * kRate;
    const std::vector<double> clean = Music(frames);
    std::vector<double> clicked = clean;
    std::vector<std::pair<uint32_t, uint32_t>> clicks;  // first frame, frames
    std::mt19937 random(3);
    for (int c = 0; c < 50; ++c) {
        const uint32_t at = kRate / 10 + uint32_t(c) * (kRate / 6) + uint32_t(random() % 500);
        const uint32_t width = c % 2 == 0 ? 1 : kRate / 1000;  // one sample, or 1 ms of crackle
        for (uint32_t i = 0; i < width; ++i)
            clicked[at + i] += (random() % 2 ? 1 : -1) * (5000.0 + double(random() % 5000));
        clicks.push_back({at, width});
    }
    auto take = MonoTake(clicked);
    uint32_t repaired = 0;
    ASSERT_TRUE(RemoveClicks(*take, {}, progress, repaired));
    EXPECT_EQ(repaired, 50u);
    const std::vector<int16_t> after = TakeSamples(*take), reference = Rounded(clean), before = Rounded(clicked);
    const uint32_t near = 2 * kRate / 1000;
    std::vector<bool> nearClick(frames, false);
    for (const auto& [at, width] : clicks) {
        for (uint32_t i = at - near; i < at + width + near; ++i) nearClick[i] = true;
        double error = 0, power = 0;
        for (uint32_t i = at - near; i < at + width + near; ++i) {
            error += std::pow(double(after[i]) - reference[i], 2);
            power += double(reference[i]) * reference[i];
        }
        EXPECT_LT(10 * std::log10(error / power), -40) << "click at " << at << " of " << width;
    }
    for (uint32_t i = 0; i < frames; ++i)
        if (!nearClick[i]) {
            ASSERT_EQ(after[i], before[i]) << i;
        }
}

struct THumCase {
    const char* name;
    uint32_t from, to;  // the range cleaned; the hum is measured 200 ms inside it
};

class HumRemovalTest : public RestorationTest, public ::testing::WithParamInterface<THumCase> {};

TEST_P(HumRemovalTest, NotchesTheHumAndKeepsTheTone) {
    const THumCase c = GetParam();
    const uint32_t frames = 10 * kRate;
    std::vector<double> x(frames, 0.0);
    for (int h = 1; h <= 6; ++h) AddSine(x, 3277, 50.0 * h, 0, frames, 0.4 * h);
    AddSine(x, 8231, 440, 0, frames);
    auto take = MonoTake(x);
    take->Mark().Push(c.from, c.to);
    ASSERT_TRUE(RemoveHum(*take, {.frequency = 50, .harmonics = 5}, progress));
    const std::vector<int16_t> before = Rounded(x), after = TakeSamples(*take);
    // Whole seconds 200 ms inside the range: whole periods of every component.
    const size_t a = c.from + kRate / 5, b = a + size_t((c.to - c.from - 2 * kRate / 5) / kRate) * kRate;
    ASSERT_GT(b, a);
    for (int h = 1; h <= 6; ++h)
        EXPECT_LT(ToneDb(after, 50.0 * h, a, b), ToneDb(before, 50.0 * h, a, b) - 40) << 50 * h << " Hz";
    EXPECT_NEAR(ToneDb(after, 440, a, b), ToneDb(before, 440, a, b), 0.2);
    for (size_t i = 0; i < frames; ++i)
        if (i < c.from || i >= c.to) {
            ASSERT_EQ(after[i], before[i]) << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Ranges, HumRemovalTest,
                         ::testing::Values(THumCase{"WholeTake", 0, 10 * kRate},
                                           THumCase{"Middle", 2 * kRate, 8 * kRate},
                                           THumCase{"Start", 0, 3 * kRate}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
