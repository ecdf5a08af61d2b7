// Peak and loudness normalisation, and the loudness measurement they share with tamsora-cli info.
#include <cmath>

#include "core/undo_store.h"
#include "effect_test_support.h"
#include "effects/effect_commands.h"
#include "effects/effect_settings.h"
#include "effects/equalizer.h"
#include "effects/loudness.h"
#include "effects/normalize.h"
#include "effects/range_scan.h"

namespace {

class NormalizeTest : public TEffectTest {
protected:
    TCommandResult Run(TCommand command, TSample& take) {
        TUndoStore undo(dir.Path(), take.TakeNumber(), take, nullptr, true);
        return RunEffectCommand(command, take, undo, parameters, progress);
    }
    double PeakDb(TSample& take) {
        int32_t peak = 0;
        EXPECT_TRUE(ScanPeak(take, nullptr, peak));
        return SampleDecibels(peak);
    }
    double Lufs(TSample& take) {
        TLoudness loudness;
        EXPECT_TRUE(MeasureLoudness(take, true, nullptr, loudness));
        EXPECT_TRUE(loudness.measured);
        return loudness.integrated;
    }
    // EBU Tech 3341, case 1: a stereo 1 kHz sine at −23 dBFS in each channel, 20 s at 48 kHz.
    std::unique_ptr<TSample> Tech3341Case1() {
        const auto amplitude = int16_t(std::lround(32768 * std::pow(10.0, -23 / 20.0)));
        return Take(ToneSamples(TWaveShape::Sine, amplitude, 48, 48000 * 20, 2), 2, 48000);
    }

    TEffectSettings kept;
    TEqualizerSettings equalizer;
    TEffectParameters parameters{kept, equalizer};
};

TEST_F(NormalizeTest, PeakReachesTheChosenLevelWithinAHundredthOfADecibel) {
    for (const float target : {-1.0f, -6.0f, -20.0f, 0.0f}) {
        SCOPED_TRACE(target);
        // 30000 lies at about −0.8 dB and 3000 at about −20.8 dB, so the targets call for both
        // raising and lowering.
        for (const int16_t amplitude : {int16_t(3000), int16_t(30000)}) {
            auto take = Take(ToneSamples(TWaveShape::Sine, amplitude, 100, 44100, 2), 2);
            kept.normalizePeakDb = target;
            ASSERT_EQ(Run(TCommand::Normalize, *take), TCommandResult::Done);
            EXPECT_NEAR(PeakDb(*take), target, 0.01) << amplitude;
            EXPECT_EQ(take->ClippedSamples(), 0u);
        }
    }
}

TEST_F(NormalizeTest, OnlyTheSelectedChannelAndTheMarkedRangeChange) {
    std::vector<int16_t> samples = ToneSamples(TWaveShape::Sine, 1000, 100, 4000, 2);
    auto take = Take(samples, 2);
    take->Mark().Set(1000, 3000);
    // The selection is a bit mask: 2 is bit 1, the right channel, whose samples have the odd
    // indices.
    take->SetChannelSelection(2);
    ASSERT_EQ(Run(TCommand::Normalize, *take), TCommandResult::Done);
    const std::vector<int16_t> out = TakeSamples(*take);
    EXPECT_EQ(Channel(out, 0, 2), Channel(samples, 0, 2));
    for (uint32_t f = 0; f < 4000; ++f)
        if (f < 1000 || f >= 3000) {
            ASSERT_EQ(out[2 * f + 1], samples[2 * f + 1]) << f;
        }
    // normalizePeakDb is not set here, so −1 is its default. The untouched samples peak at 1000
    // and cannot hide a wrong result.
    EXPECT_NEAR(PeakDb(*take), -1.0, 0.01);
}

// The dialog's measurement of the whole range sets the gain, so that a
// preview of a part of it scales as the range will.
TEST_F(NormalizeTest, TheCommandsMeasurementSetsTheGain) {
    auto take = Take(Constant(100, 1000));
    // Twice the take's real peak of 1000. Were the take scanned instead, the samples would become
    // 32767.
    parameters.peak = 2000;
    kept.normalizePeakDb = 0;  // 32767 ÷ 2000: 1000 becomes 16383.5, truncated
    ASSERT_EQ(Run(TCommand::Normalize, *take), TCommandResult::Done);
    EXPECT_EQ(TakeSamples(*take), Constant(100, 16383));
}

TEST_F(NormalizeTest, SilenceHasNothingToNormalize) {
    auto take = Take(Constant(44100, 0));
    EXPECT_EQ(Run(TCommand::Normalize, *take), TCommandResult::Refused);
    EXPECT_EQ(TestContext().errors,
              std::vector<std::string>{"The marked range is silent: there is nothing to normalize."});
    EXPECT_FALSE(take->IsModified());
}

TEST_F(NormalizeTest, Tech3341FirstCaseMeasuresMinusTwentyThreeLufs) {
    auto take = Tech3341Case1();
    TLoudness loudness;
    ASSERT_TRUE(MeasureLoudness(*take, true, &status, loudness));
    EXPECT_NEAR(loudness.integrated, -23.0, 0.1);
    // truePeak is a linear factor with full scale at 1, hence the conversion to decibels.
    EXPECT_NEAR(20 * std::log10(loudness.truePeak), -23.0, 0.1);
    EXPECT_EQ(take->Activity(), kActivityIdle);
    EXPECT_EQ(status.drawn.back(), "Measuring loudness - 100% done");
}

TEST_F(NormalizeTest, LoudnessReachesTheChosenTarget) {
    for (const double target : kLoudnessTargets) {
        SCOPED_TRACE(target);
        // A fresh take for each target, so that no run starts from samples already scaled and
        // truncated by the one before.
        auto take = Tech3341Case1();
        kept.loudnessTarget = float(target);
        ASSERT_EQ(Run(TCommand::NormalizeLoudness, *take), TCommandResult::Done);
        EXPECT_NEAR(Lufs(*take), target, 0.1);
        // This tone has its peak and its loudness both at −23, so the gain brings the peak to
        // about the target as well, and a target below 0 leaves room.
        EXPECT_EQ(take->ClippedSamples(), 0u);
    }
}

TEST_F(NormalizeTest, LoudnessOfARangeTooShortToMeasureIsRefused) {
    // Loudness is gated in blocks of 0.4 s, and these 8820 frames do not fill one.
    auto take = Take(ToneSamples(TWaveShape::Sine, 5000, 100, 44100 / 5, 1));  // 0.2 s
    EXPECT_EQ(Run(TCommand::NormalizeLoudness, *take), TCommandResult::Refused);
    EXPECT_EQ(TestContext().errors,
              std::vector<std::string>{"The marked range is too short or too quiet to measure its loudness."});
}

}  // namespace
