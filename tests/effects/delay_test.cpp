#include <algorithm>
#include <cmath>

#include "effect_test_support.h"
#include "effects/delay.h"
#include "effects/delay_lines.h"
#include "effects/oscillators.h"

namespace {

using TDelayTest = TEffectTest;

std::vector<int16_t> Impulse(size_t frames, int16_t value) {
    std::vector<int16_t> s(frames, 0);
    s[0] = value;
    return s;
}

TEST_F(TDelayTest, EchoRepeatsAnImpulseHalvingEachTime) {
    auto take = Take(Impulse(20000, 16000));
    ASSERT_TRUE(Echo(*take, 4410, 50, progress));
    const auto out = TakeSamples(*take);
    EXPECT_EQ(out[0], 16000);
    EXPECT_EQ(out[4410], 8000);
    EXPECT_EQ(out[8820], 4000);
    EXPECT_EQ(out[13230], 2000);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 20000 - 5);  // and 1000 at +17640
}

TEST_F(TDelayTest, EchoWithoutFeedbackLeavesTheSound) {
    const auto samples = RampSamples(10000, 2);
    auto take = Take(samples, 2);
    ASSERT_TRUE(Echo(*take, 441, 0, progress));
    EXPECT_EQ(TakeSamples(*take), samples);
    EXPECT_TRUE(take->IsModified());
}

// A line of 0 frames returns its input at once: the echo adds fb % of the sound itself.
TEST_F(TDelayTest, EchoOfZeroFramesAddsTheSoundAtOnce) {
    auto take = Take({1000, -2000, 30000});
    ASSERT_TRUE(Echo(*take, 0, 50, progress));
    EXPECT_EQ(TakeSamples(*take), (std::vector<int16_t>{1500, -3000, 32767}));
}

// Full feedback on a long loud sound grows the line past 32 bits: it
// saturates, and the output stays clamped.
TEST_F(TDelayTest, EchoWithFullFeedbackOnALongLoudSoundStaysClamped) {
    TFeedbackDelay line(1, 1024);
    int32_t out = 0;
    for (int i = 0; i < 200000; ++i) out = line.Process(32767);
    EXPECT_EQ(out, INT32_MAX);
    auto take = Take(Constant(5000, -32768));
    ASSERT_TRUE(Echo(*take, 1, 100, progress));
    const auto samples = TakeSamples(*take);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == -32768; }));
}

// The line is no longer than the range needs: an enormous delay costs no memory.
TEST_F(TDelayTest, EchoLongerThanTheRangeChangesNothing) {
    const auto samples = RampSamples(1000, 1);
    auto take = Take(samples);
    ASSERT_TRUE(Echo(*take, 4000000000u, 80, progress));
    EXPECT_EQ(TakeSamples(*take), samples);
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST_F(TDelayTest, ScaledDelayReturnsTheScaledInputOfNCallsBefore) {
    TScaledDelay line(3, 512);
    EXPECT_EQ(line.Process(1000), 0);
    EXPECT_EQ(line.Process(-3), 0);
    EXPECT_EQ(line.Process(7), 0);
    EXPECT_EQ(line.Process(0), 500);
    EXPECT_EQ(line.Process(0), -1);
    TScaledDelay none(0, 512);
    EXPECT_EQ(none.Process(1000), 500);
}

TEST_F(TDelayTest, SineOscillatorTurnsByTheStep) {
    TSineOscillator osc(11025, 44100, 32767, false);  // a quarter turn per call
    EXPECT_EQ(osc.Next(), 32767);
    EXPECT_NEAR(osc.Next(), 0, 2);
    EXPECT_EQ(osc.Next(), -32767);
    TSineOscillator cosine(11025, 44100, 1000, true);
    EXPECT_NEAR(cosine.Next(), 0, 1);
    EXPECT_EQ(cosine.Next(), -1000);
}

// Integer rounding makes the phasor's radius grow without bound at some
// frequencies (10 Hz at 44100 Hz overflows 32 bits within four minutes)
// and collapse at others (10 Hz at 8000 Hz); it stays at its amplitude.
TEST_F(TDelayTest, SineOscillatorKeepsItsAmplitudeOverTenMinutes) {
    for (const auto& [frequency, rate] : {std::pair{10.0f, 44100}, std::pair{10.0f, 8000}, std::pair{5.0f, 11025}}) {
        TSineOscillator osc(frequency, rate, 1000, false);
        int32_t peak = 0, lastPeak = 0;
        const int64_t calls = int64_t(rate) * 600;
        for (int64_t i = 0; i < calls; ++i) {
            const int32_t v = std::abs(osc.Next());
            peak = std::max(peak, v);
            if (i >= calls - rate) lastPeak = std::max(lastPeak, v);
        }
        EXPECT_LE(peak, 1011) << frequency << " Hz at " << rate;
        EXPECT_GE(lastPeak, 985) << frequency << " Hz at " << rate;
    }
}

TEST_F(TDelayTest, RandomLfoWalksInStraightSegmentsWithinItsRange) {
    TProgramRandom random;
    TRandomLfo lfo(random, 10, 1000);  // h = 50
    int16_t previous = lfo.Next();
    for (int i = 0; i < 100000; ++i) {
        const int16_t v = lfo.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32766);
        ASSERT_LE(std::abs(v - previous), 32766 / 50 + 1);
        previous = v;
    }
    TRandomLfo fast(random, 1e9f, 44100);  // half period below one call: one call per segment
    for (int i = 0; i < 100; ++i) ASSERT_LE(fast.Next(), 32766);
}

TEST_F(TDelayTest, RandomValuesStayBelow32767) {
    TProgramRandom random;
    for (int i = 0; i < 100000; ++i) {
        const int32_t r = random.Next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32766);
    }
}

TEST_F(TDelayTest, FlangerOnARangeNoLongerThanTheDelayChangesNothing) {
    const auto samples = RampSamples(44, 1);
    auto take = Take(samples);
    ASSERT_TRUE(Flanger(*take, 1.0f, 44, progress));
    EXPECT_EQ(TakeSamples(*take), samples);
    EXPECT_TRUE(take->IsModified());
}

// At 0 Hz the copy sits a ÷ 2 sixteenths ahead: with a = 32, one frame.
TEST_F(TDelayTest, FlangerAveragesWithTheModulatedCopyAndKeepsTheLastFrames) {
    const auto samples = RampSamples(200, 2);
    auto take = Take(samples, 2);
    ASSERT_TRUE(Flanger(*take, 0.0f, 32, progress));
    const auto out = TakeSamples(*take);
    for (uint32_t p = 0; p < 200; ++p)
        for (int c = 0; c < 2; ++c) {
            const int16_t x = samples[p * 2 + c];
            const int16_t expected = p < 168 ? int16_t((x + samples[(p + 1) * 2 + c]) / 2) : x;
            ASSERT_EQ(out[p * 2 + c], expected) << p;
        }
}

// A step of −π/2 puts the first offset 16a sixteenths back: before frame 0.
TEST_F(TDelayTest, FlangerReadsSilenceBeforeTheTake) {
    auto take = Take(Constant(400, 1000));
    ASSERT_TRUE(Flanger(*take, -11025.0f, 100, progress));
    EXPECT_EQ(TakeSamples(*take)[0], 500);
}

TEST_F(TDelayTest, ChorusAtVolumeZeroLeavesTheSound) {
    const auto samples = RampSamples(5000, 2);
    auto take = Take(samples, 2);
    ASSERT_TRUE(Chorus(*take, 5.0f, 22, 0, progress, take->Services().Random()));
    EXPECT_EQ(TakeSamples(*take), samples);
}

// With a delay of 0 the voices sit d20 and d25 sixteenths ahead.
TEST_F(TDelayTest, ChorusAtFullVolumeAveragesThreeVoices) {
    const auto samples = RampSamples(3000, 1);
    auto take = Take(samples);
    ASSERT_TRUE(Chorus(*take, 5.0f, 0, 100, progress, take->Services().Random()));
    const auto out = TakeSamples(*take);
    const auto interp = [&](uint32_t position) {
        const uint32_t n = position / 16, r = position % 16;
        return (samples[n] * int32_t(16 - r) + samples[n + 1] * int32_t(r)) / 16;
    };
    const uint32_t d20 = 882, d25 = 1102;
    for (uint32_t p = 0; p < 3000; ++p) {
        const int32_t expected = p < 3000 - d25 ? (samples[p] + interp(16 * p + d20) + interp(16 * p + d25)) / 3
                                                : samples[p];
        ASSERT_EQ(out[p], expected) << p;
    }
}

// Over takes many store windows long, in both sample sizes, the flanger
// reads the take as it stands, frames it has written included, and the
// chorus reads the sound ahead as it was.
TEST_F(TDelayTest, LongFlangerAndChorusReadTheTakeAsItStands) {
    constexpr uint32_t kFrames = 120000;
    const auto interpolate = [](const std::vector<int16_t>& s, int64_t position, int c) {
        if (position < 0) return 0;
        const auto at = [&](uint64_t n) { return n < kFrames ? int32_t(s[n * 2 + size_t(c)]) : 0; };
        const uint64_t n = uint64_t(position) / 16;
        const int32_t r = int32_t(position % 16);
        return (at(n) * (16 - r) + at(n + 1) * r) / 16;
    };
    for (const uint16_t bits : {16, 8}) {
        // As the take's encoding keeps a value.
        const auto stored = [bits](int32_t v) { return bits == 8 ? int16_t((int16_t(v) >> 8) * 256) : int16_t(v); };
        auto take = Take(NoiseSamples(kFrames, 2, 5), 2, 44100, bits);
        std::vector<int16_t> expected = TakeSamples(*take);
        // A quarter of the sampling rate swings the copy 2000 frames either way.
        constexpr uint32_t a = 2000;
        ASSERT_TRUE(Flanger(*take, 11025.0f, a, progress));
        TSineOscillator osc(11025.0f, 44100, int16_t(16 * a), false);
        for (uint32_t p = 0; p < kFrames - a; ++p) {
            const int64_t position = 16 * int64_t(p) + a / 2 + osc.Next();
            for (int c = 0; c < 2; ++c)
                expected[p * 2 + c] = stored((expected[p * 2 + c] + interpolate(expected, position, c)) / 2);
        }
        ASSERT_EQ(TakeSamples(*take), expected) << bits << "-bit flanger";

        // Without a delay the chorus's voices sit d20 and d25 sixteenths ahead.
        const std::vector<int16_t> before = expected;
        ASSERT_TRUE(Chorus(*take, 5.0f, 0, 100, progress, take->Services().Random()));
        for (uint32_t p = 0; p < kFrames - 1102; ++p)
            for (int c = 0; c < 2; ++c) {
                const int32_t s = before[p * 2 + c] + interpolate(before, 16 * p + 882, c) +
                                  interpolate(before, 16 * p + 1102, c);
                expected[p * 2 + c] = stored(s / 3);
            }
        ASSERT_EQ(TakeSamples(*take), expected) << bits << "-bit chorus";
    }
}

TEST_F(TDelayTest, ChorusOnAShortRangeChangesNothingAtAll) {
    const auto samples = RampSamples(1000, 1);
    auto take = Take(samples);
    ASSERT_TRUE(Chorus(*take, 5.0f, 22, 100, progress, take->Services().Random()));  // 22 + 1102 > 1000
    EXPECT_EQ(TakeSamples(*take), samples);
    EXPECT_FALSE(take->IsModified());
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

TEST_F(TDelayTest, ChorusProgressCoversBothChannelsInTurn) {
    auto take = Take(RampSamples(20000, 2), 2);
    ASSERT_TRUE(Chorus(*take, 5.0f, 22, 50, progress, take->Services().Random()));
    std::vector<int> percents;
    for (const auto& text : status.drawn) percents.push_back(std::stoi(text.substr(text.find(" - ") + 3)));
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    // Channel 0 ends at 47 % (its last a + d25 frames are not processed), channel 1 starts at 50 %.
    EXPECT_NE(std::find(percents.begin(), percents.end(), 47), percents.end());
    EXPECT_EQ(std::find(percents.begin(), percents.end(), 48), percents.end());
    EXPECT_NE(std::find(percents.begin(), percents.end(), 50), percents.end());
    EXPECT_EQ(percents.back(), 97);
}

TEST_F(TDelayTest, StereoEnhancementOfAMonoTakeIsRefused) {
    const auto samples = RampSamples(100, 1);
    auto take = Take(samples);
    EXPECT_FALSE(EnhanceStereo(*take, 30, 50, 0.5f, progress));
    ASSERT_EQ(TestContext().errors.size(), 1u);
    EXPECT_EQ(TestContext().errors[0], "This is no stereo take.  Export to stereo and reload before trying again.");
    EXPECT_EQ(TakeSamples(*take), samples);
    EXPECT_FALSE(take->IsModified());
}

TEST_F(TDelayTest, StereoEnhancementFeedsEachChannelTheOtherDelayed) {
    std::vector<int16_t> samples(2 * 5000, 0);
    samples[0] = 10000;  // left impulse at 0
    samples[1] = 20000;  // right impulse at 0
    auto take = Take(samples, 2);
    ASSERT_TRUE(EnhanceStereo(*take, 30, 50, 0.5f, progress));
    const auto out = TakeSamples(*take);
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(out[1], 20000);
    EXPECT_EQ(out[1323 * 2], 10000);       // right × 512 ÷ 1024 into the left 30 ms later
    EXPECT_EQ(out[2205 * 2 + 1], 5000);    // left × 512 ÷ 1024 into the right 50 ms later
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 2 * 5000 - 4);
}

TEST_F(TDelayTest, StereoEnhancementOfOneChannelStillFeedsTheOthersLine) {
    std::vector<int16_t> samples(2 * 3000, 0);
    samples[0] = 10000;
    auto take = Take(samples, 2);
    take->SetChannelSelection(2);
    ASSERT_TRUE(EnhanceStereo(*take, 0, 10, 1.0f, progress));
    const auto out = TakeSamples(*take);
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(out[441 * 2 + 1], 10000);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 2 * 3000 - 2);
}

}  // namespace
