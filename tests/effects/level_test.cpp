#include <cmath>
#include <functional>

#include "effect_test_support.h"
#include "effects/dc_blocker.h"
#include "effects/level.h"

namespace {

using TLevelTest = TEffectTest;

TEST_F(TLevelTest, EmptyRangeChangesNothingButSetsModified) {
    auto take = Take(RampSamples(100, 1));
    take->Mark().Set(50, 50);
    const auto before = TakeSamples(*take);
    ASSERT_TRUE(AdjustVolume(*take, 3000, progress));
    EXPECT_EQ(TakeSamples(*take), before);
    EXPECT_TRUE(take->IsModified());
    EXPECT_EQ(take->Activity(), kActivityIdle);
    EXPECT_EQ(take->Store().OpenCount(), 0);
}

TEST_F(TLevelTest, VolumeClampsLoudAndScalesQuietInWholePercent) {
    auto take = Take({1000, -1000, 20000, -20000});
    ASSERT_TRUE(AdjustVolume(*take, 3162, progress));
    EXPECT_EQ(TakeSamples(*take), (std::vector<int16_t>{31620, -31620, 32767, -32768}));
    take = Take({1000, -1000, 20000, -20000});
    ASSERT_TRUE(AdjustVolume(*take, 3, progress));
    EXPECT_EQ(TakeSamples(*take), (std::vector<int16_t>{30, -30, 600, -600}));
}

TEST_F(TLevelTest, EightBitTakesAreScaledAsSixteenBitValues) {
    auto take = Take({-32768, 0, 16384}, 1, 11025, 8);
    ASSERT_TRUE(AdjustVolume(*take, 50, progress));
    EXPECT_EQ(TakeSamples(*take), (std::vector<int16_t>{-16384, 0, 8192}));
}

TEST_F(TLevelTest, LinearFadeOutStartsUnchangedAndEndsAtOneStep) {
    auto take = Take(Constant(1000, 32767));
    ASSERT_TRUE(Fade(*take, kFadeOut, 1, progress));
    const auto out = TakeSamples(*take);
    EXPECT_EQ(out.front(), 32767);                // g = 65535
    EXPECT_EQ(out.back(), 32767 * 65 / 65535);    // g = trunc(1 / 1000 × 65535) = 65
    EXPECT_EQ(out[500], 32767 * 32767 / 65535);   // d = 500: g = 32767
}

TEST_F(TLevelTest, LinearFadeInStartsSilent) {
    auto take = Take(Constant(1000, -32768));
    ASSERT_TRUE(Fade(*take, kFadeIn, 1, progress));
    const auto out = TakeSamples(*take);
    EXPECT_EQ(out.front(), 0);
    EXPECT_EQ(out.back(), -32768 * 65469 / 65535);  // d = 999
}

TEST_F(TLevelTest, ExponentialFadeInEntersLinearlyThenFollowsTheDecibelRamp) {
    auto take = Take(Constant(1000, 32767));
    ASSERT_TRUE(Fade(*take, kFadeIn, 0, progress));
    const auto out = TakeSamples(*take);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[100], 32767 * 184 / 65535);   // trunc(0.5 × trunc(10^−2.25 × 65535))
    EXPECT_EQ(out[500], 32767 * 3685 / 65535);  // trunc(10^−1.25 × 65535)
    EXPECT_EQ(out[999], 32767 * 65158 / 65535); // trunc(10^−0.0025 × 65535)
}

// The curve is stepped from frame to frame; every gain is still the formula's.
TEST_F(TLevelTest, ExponentialFadeFollowsTheFormulaOnEveryFrame) {
    const uint32_t len = 100003;
    for (const int16_t direction : {kFadeIn, kFadeOut}) {
        auto take = Take(Constant(len, -32768));
        ASSERT_TRUE(Fade(*take, direction, 0, progress));
        const auto out = TakeSamples(*take);
        const uint32_t threshold = uint32_t(len * 0.2);
        for (uint32_t i = 0; i < len; ++i) {
            const uint32_t d = direction == kFadeOut ? len - i : i;
            uint16_t g = uint16_t(std::pow(10.0, -2.5 * (1.0 - double(d) / len)) * 65535);
            if (d < threshold) g = uint16_t(double(d) / threshold * g);
            ASSERT_EQ(out[i], -32768 * g / 65535) << direction << " " << i;
        }
    }
}

TEST_F(TLevelTest, DcBlockerFallsFrom999ToZeroOnAConstant) {
    TDcBlocker blocker;
    EXPECT_EQ(blocker.Process(1000), 999);
    // These 998 calls and the one above make 999, so the next call is the one that fills the
    // thousand-sample mean.
    for (int i = 1; i < 999; ++i) blocker.Process(1000);
    EXPECT_EQ(blocker.Process(1000), 0);
    EXPECT_EQ(blocker.Process(1000), 0);
    EXPECT_EQ(blocker.Process(0), -999);  // one of the thousand 1000s has left the mean
}

TEST_F(TLevelTest, RemoveDcOffsetOnAConstantTake) {
    auto take = Take(Constant(1200, 1000));
    ASSERT_TRUE(RemoveDcOffset(*take, progress));
    const auto out = TakeSamples(*take);
    EXPECT_EQ(out[0], 999);
    EXPECT_EQ(out[500], 499);
    EXPECT_EQ(out[999], 0);
    EXPECT_EQ(out[1199], 0);
}

// Between progress points the blockers run channel by channel over spans,
// at the progress points sample by sample: both give what the blocker gives
// sample by sample, limits and clip count included, in either sample size,
// with one channel or both.
TEST_F(TLevelTest, RemoveDcOffsetMatchesTheBlockerSampleBySample) {
    struct TCase {
        uint16_t channels, bits;
        int16_t selection;
    };
    for (const TCase c : {TCase{2, 16, 3}, TCase{2, 16, 2}, TCase{1, 8, 3}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits, selection " << c.selection);
        auto samples = NoiseSamples(5000, c.channels, 7);
        // A loud offset over the first half, so that the step back limits samples.
        for (size_t i = 0; i < samples.size() / 2; ++i) samples[i] = int16_t(std::clamp(samples[i] / 2 + 24000, -32768, 32767));
        auto take = Take(samples, c.channels, 44100, c.bits);
        const auto before = TakeSamples(*take);
        take->SetChannelSelection(c.selection);
        take->Mark().Set(123, 4567);
        ASSERT_TRUE(RemoveDcOffset(*take, progress));
        auto expected = before;
        TDcBlocker blockers[2];
        uint64_t clipped = 0;
        for (uint32_t f = 123; f < 4567; ++f)
            for (int ch = 0; ch < c.channels; ++ch) {
                if (!(c.selection & (1 << ch))) continue;
                const int32_t y = blockers[ch].Process(before[f * c.channels + ch]);
                clipped += y < -32768 || y > 32767;
                const int16_t limited = int16_t(std::clamp(y, -32768, 32767));
                expected[f * c.channels + ch] = c.bits == 8 ? int16_t((limited >> 8) * 256) : limited;
            }
        EXPECT_EQ(TakeSamples(*take), expected);
        EXPECT_EQ(take->ClippedSamples(), clipped);
        EXPECT_GT(clipped, 0u);
    }
}

TEST_F(TLevelTest, ReverseSwapsAroundTheMiddleFrame) {
    auto take = Take({10, 1, 2, 3, 4, 5, 20});
    take->Mark().Set(1, 6);
    ASSERT_TRUE(Reverse(*take, progress));
    EXPECT_EQ(TakeSamples(*take), (std::vector<int16_t>{10, 5, 4, 3, 2, 1, 20}));
}

// Long enough for several rounds of the cache-sized stretches, odd and even.
TEST_F(TLevelTest, ReverseOfLongStereoRangesMatchesTheMirror) {
    for (const uint32_t len : {70001u, 70002u}) {
        const auto samples = RampSamples(len + 300, 2);
        auto take = Take(samples, 2);
        take->Mark().Set(100, 100 + len);
        ASSERT_TRUE(Reverse(*take, progress));
        auto expected = samples;
        for (uint32_t q = 0; q < len; ++q)
            for (int c = 0; c < 2; ++c) expected[(100 + q) * 2 + c] = samples[(100 + len - 1 - q) * 2 + c];
        EXPECT_EQ(TakeSamples(*take), expected) << len;
    }
}

TEST_F(TLevelTest, CompressorBringsAConstantLevelDownFromThe500thFrame) {
    auto take = Take(Constant(1000, 16000));
    ASSERT_TRUE(Compress(*take, 0.1f, 0.5f, progress));
    const auto out = TakeSamples(*take);
    EXPECT_EQ(out[0], 16000);  // L = 32 is below the threshold
    EXPECT_EQ(out[499], 9637);  // g = 9638 × 32767 ÷ 16000 = 19738
    EXPECT_EQ(out[999], 9637);
}

TEST_F(TLevelTest, CompressorWithRatioZeroLimitsTheLevelToTheThreshold) {
    auto take = Take(Constant(2000, -20000));
    ASSERT_TRUE(Compress(*take, 0.25f, 0.0f, progress));
    const auto out = TakeSamples(*take);
    const int thr = int(0.25f * 32767);
    EXPECT_NEAR(std::abs(out[1999]), thr, 2);
}

TEST_F(TLevelTest, CompressorSumsTheLevelOfBothSelectedChannels) {
    // L = 8000 + 8000 is above thr = 8191, which either channel alone is not;
    // both channels at full scale give the highest level there is.
    for (const int16_t x : {int16_t(8000), int16_t(-32768)}) {
        std::vector<int16_t> samples;
        for (int i = 0; i < 600; ++i) samples.insert(samples.end(), {x, int16_t(x == -32768 ? x : -x)});
        auto take = Take(samples, 2);
        ASSERT_TRUE(Compress(*take, 0.25f, 0.5f, progress));
        const auto out = TakeSamples(*take);
        const int64_t level = 2 * std::abs(int64_t(x));
        const int64_t g = int64_t(int32_t((level - 8191) * 0.5 + 8191)) * 32767 / level;
        EXPECT_EQ(out[599 * 2], samples[599 * 2] * g / 32767) << x;
        EXPECT_EQ(out[599 * 2 + 1], samples[599 * 2 + 1] * g / 32767) << x;
    }
}

struct TLevelCase {
    const char* name;
    std::function<bool(TSample&, TProgressToken&)> run;
};

class TLevelEffectTest : public TEffectTest, public ::testing::WithParamInterface<TLevelCase> {};

TEST_P(TLevelEffectTest, OnlyTheRightChannelChanges) {
    const auto samples = RampSamples(3000, 2);
    auto take = Take(samples, 2);
    take->SetChannelSelection(2);
    ASSERT_TRUE(GetParam().run(*take, progress));
    const auto out = TakeSamples(*take);
    EXPECT_EQ(Channel(out, 0, 2), Channel(samples, 0, 2));
    EXPECT_NE(Channel(out, 1, 2), Channel(samples, 1, 2));
}

// A halt requested before the effect stops it at its first progress point
// (frame 0): that sample is written, the rest stays, the modified flag
// stays clear, the store is closed and the activity is left to the halt command.
TEST_P(TLevelEffectTest, HaltStopsAtTheFirstProgressPoint) {
    const auto samples = RampSamples(3000, 2);
    auto take = Take(samples, 2);
    TestContext().RequestHalt(take->TakeNumber());
    EXPECT_FALSE(GetParam().run(*take, progress));
    const auto out = TakeSamples(*take);
    size_t changed = 0;
    for (size_t i = 0; i < out.size(); ++i) changed += out[i] != samples[i];
    EXPECT_LE(changed, 2u);
    EXPECT_FALSE(take->IsModified());
    EXPECT_EQ(take->Store().OpenCount(), 0);
    EXPECT_EQ(take->Activity(), kActivityProcessing);
}

INSTANTIATE_TEST_SUITE_P(
    LevelEffects, TLevelEffectTest,
    ::testing::Values(TLevelCase{"Volume", [](TSample& t, TProgressToken& p) { return AdjustVolume(t, 50, p); }},
                      TLevelCase{"FadeIn", [](TSample& t, TProgressToken& p) { return Fade(t, kFadeIn, 0, p); }},
                      TLevelCase{"Dc", [](TSample& t, TProgressToken& p) { return RemoveDcOffset(t, p); }},
                      TLevelCase{"Reverse", [](TSample& t, TProgressToken& p) { return Reverse(t, p); }},
                      TLevelCase{"Compress", [](TSample& t, TProgressToken& p) { return Compress(t, 0.01f, 0.25f, p); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TLevelTest, ProgressTextsOfTheFrame) {
    auto take = Take(RampSamples(4000, 1));
    ASSERT_TRUE(AdjustVolume(*take, 50, progress));
    ASSERT_FALSE(status.drawn.empty());
    EXPECT_EQ(status.drawn.front(), "Adjusting volume - 0% done");
    EXPECT_EQ(status.drawn.back(), "Adjusting volume - 99% done");
}

}  // namespace
