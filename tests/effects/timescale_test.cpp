#include <cmath>

#include "core/undo_store.h"
#include "effect_test_support.h"
#include "effects/timescale.h"

namespace {

using TTimescaleTest = TEffectTest;

TEST_F(TTimescaleTest, TransposeRatios) {
    // The ratio is 2^(n ÷ 12), so 7 gives 1.4983, and downwards its reciprocal 0.6674.
    EXPECT_NEAR(TransposeRatio(7, 0, true), 1.4983, 1e-4);
    EXPECT_NEAR(TransposeRatio(7, 0, false), 0.6674, 1e-4);
    // The second argument counts in fiftieths of a semitone: 50 gives 2^(1 ÷ 12) = 1.0595, a whole
    // one.
    EXPECT_NEAR(TransposeRatio(0, 50, true), 1.0595, 1e-4);
    EXPECT_FLOAT_EQ(TransposeRatio(0, 0, false), 1.0f);
    EXPECT_FLOAT_EQ(TransposeRatio(12, 0, true), 2.0f);
}

TEST_F(TTimescaleTest, PrimeRewritesEverySampleWithItself) {
    const auto samples = RampSamples(3000, 2);
    auto take = Take(samples, 2);
    ASSERT_TRUE(Resample(*take, 1.0f, false, false, progress, "Transposing"));
    EXPECT_EQ(TakeSamples(*take), samples);
    EXPECT_EQ(take->Mark().Length(), 3000u);
}

TEST_F(TTimescaleTest, OctaveUpKeepsEveryOtherFrameAndDeletesTheRest) {
    const auto samples = RampSamples(1201, 1);
    auto take = Take(samples);
    take->Mark().Set(100, 1101);
    ASSERT_TRUE(Resample(*take, 2.0f, false, false, progress, "Transposing"));
    const auto out = TakeSamples(*take);
    ASSERT_EQ(out.size(), 1201u - 501u);
    for (uint32_t p = 0; p < 500; ++p) ASSERT_EQ(out[100 + p], samples[100 + 2 * p]) << p;
    for (uint32_t f = 0; f < 100; ++f) ASSERT_EQ(out[f], samples[f]);
    for (uint32_t f = 1101; f < 1201; ++f) ASSERT_EQ(out[f - 501], samples[f]);
    EXPECT_EQ(take->Mark().From(), 100u);
    EXPECT_EQ(take->Mark().To(), 600u);
}

TEST_F(TTimescaleTest, OctaveDownInterleavesMidpoints) {
    std::vector<int16_t> samples;
    for (int f = 0; f < 1000; ++f) samples.push_back(int16_t(f * 10));
    samples.push_back(-7);
    auto take = Take(samples);
    take->Mark().Set(0, 1000);
    ASSERT_TRUE(Resample(*take, 0.5f, false, false, progress, "Transposing"));
    const auto out = TakeSamples(*take);
    ASSERT_EQ(out.size(), 2001u);
    for (uint32_t p = 0; p < 2000; ++p) ASSERT_EQ(out[p], p % 2 ? (samples[p / 2] + samples[p / 2 + 1]) / 2 : samples[p / 2]);
    EXPECT_EQ(out[2000], -7);
    EXPECT_EQ(take->Mark().Length(), 2000u);
}

TEST_F(TTimescaleTest, StretchAtOneHundredPercentChangesNothing) {
    const auto samples = RampSamples(20000, 1);
    auto take = Take(samples);
    ASSERT_TRUE(TimeStretch(*take, 1.0f, false, progress));
    EXPECT_EQ(TakeSamples(*take), samples);
    EXPECT_FALSE(take->IsModified());
}

TEST_F(TTimescaleTest, StretchLeavesShortRangesAlone) {
    for (const auto& [frames, factor] : {std::pair{3199u, 1.5f}, std::pair{3200u, 0.3f}}) {
        const auto samples = RampSamples(frames, 1);
        auto take = Take(samples);
        ASSERT_TRUE(TimeStretch(*take, factor, false, progress));
        EXPECT_EQ(TakeSamples(*take), samples) << frames;
        EXPECT_EQ(take->Mark().Length(), frames);
    }
}

TEST_F(TTimescaleTest, BlockLengthsFollowTheRate) {
    // From 32000 to 48000 Hz the block is a fixed 1600 frames, so its duration varies from 50 to
    // about 33 ms. Lower rates get shorter blocks, such as 40 ms at 8000 Hz.
    EXPECT_EQ(StretchBlockLength(44100), 1600u);
    EXPECT_EQ(StretchBlockLength(48000), 1600u);
    EXPECT_EQ(StretchBlockLength(32000), 1600u);
    EXPECT_EQ(StretchBlockLength(22050), 800u);
    EXPECT_EQ(StretchBlockLength(11025), 400u);
    EXPECT_EQ(StretchBlockLength(8000), 320u);
}

// Overlap-add of four windowed copies keeps the level of a steady sound, and
// output block B repeats input block trunc(B ÷ 2) at 200 %.
TEST_F(TTimescaleTest, DoubleLengthRepeatsEachBlockAtTheSameLevel) {
    std::vector<int16_t> samples;
    for (int b = 0; b < 10; ++b)
        for (int k = 0; k < 1600; ++k) samples.push_back(int16_t(1000 * (b + 1)));
    auto take = Take(samples);
    ASSERT_TRUE(TimeStretch(*take, 2.0f, false, progress));
    ASSERT_EQ(take->Length(), 32000u);
    EXPECT_EQ(take->Mark().Length(), 32000u);
    const auto out = TakeSamples(*take);
    for (int b = 1; b < 19; ++b) {  // the middle of each output block: all four pieces from one input block
        const int expected = 1000 * (b / 2 + 1);
        EXPECT_NEAR(out[size_t(b) * 1600 + 1300], expected, expected / 200 + 4) << b;
    }
}

// The stretched sound ends at the range's end (plus the frames inserted):
// what follows is only moved, never mixed into.
TEST_F(TTimescaleTest, StretchChangesNothingBehindTheRange) {
    for (const float factor : {1.5f, 0.6f, 1.03f}) {
        const auto samples = RampSamples(40000, 2);
        auto take = Take(samples, 2);
        take->Mark().Set(1000, 30000);
        ASSERT_TRUE(TimeStretch(*take, factor, false, progress));
        const auto out = TakeSamples(*take);
        const int64_t shift = int64_t(take->Length()) - 40000;
        for (uint32_t f = 30000; f < 40000; ++f)
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(out[size_t(f + shift) * 2 + c], samples[size_t(f) * 2 + c]) << factor << " " << f;
        for (uint32_t f = 0; f < 1000; ++f) ASSERT_EQ(out[f * 2], samples[f * 2]) << factor;
        EXPECT_EQ(take->Mark().Length(), uint32_t(29000 * double(factor)));
    }
}

TEST_F(TTimescaleTest, TransposeDownWithMaintainedDurationComesBackWithinABlock) {
    auto take = Take(RampSamples(44100, 1));
    const float ratio = TransposeRatio(3, 0, false);
    ASSERT_TRUE(Resample(*take, ratio, true, true, progress, "Transposing"));
    EXPECT_NEAR(take->Length(), 44100 * 1.19, 100);
    ASSERT_TRUE(TimeStretch(*take, ratio, true, progress));
    EXPECT_NEAR(double(take->Length()), 44100, 1600);
}

// Undo of every length-changing effect gives back the take byte for byte,
// with the exact new length of the range noted beside the undo data.
struct TUndoCase {
    const char* name;
    float ratio;  // transpose ratio, or 0 for a time stretch
    float factor; // stretch factor, or the keep-duration flag for transpose
    uint16_t channels;
};

class TTimescaleUndoTest : public TEffectTest, public ::testing::WithParamInterface<TUndoCase> {};

TEST_P(TTimescaleUndoTest, UndoGivesBackTheTakeExactly) {
    const TUndoCase& p = GetParam();
    auto take = Take(RampSamples(30001, p.channels), p.channels);
    take->Mark().Set(999, 27000);
    const auto before = ReadFileBytes(take->Store().Path());
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, &status, true);
    const uint32_t from = take->Mark().From(), length = take->Mark().Length();
    if (p.ratio > 0) {
        const bool keep = p.factor != 0;
        undo.Record("Transpose", from, length, TUndoChange::Resizes);
        ASSERT_TRUE(Resample(*take, p.ratio, true, keep, progress, "Transposing"));
        if (keep) {
            ASSERT_TRUE(TimeStretch(*take, p.ratio, true, progress));
        }
    } else {
        undo.Record("Time Stretch", from, length, TUndoChange::Resizes);
        ASSERT_TRUE(TimeStretch(*take, p.factor, false, progress));
    }
    undo.Commit();
    undo.Undo();
    EXPECT_EQ(take->Length(), 30001u);
    EXPECT_EQ(ReadFileBytes(take->Store().Path()), before);
}

INSTANTIATE_TEST_SUITE_P(LengthChanging, TTimescaleUndoTest,
                         ::testing::Values(TUndoCase{"UpFifth", 1.4983f, 0, 1}, TUndoCase{"DownFifth", 0.6674f, 0, 2},
                                           TUndoCase{"UpMaintained", 1.4983f, 1, 2},
                                           TUndoCase{"DownMaintained", 0.8409f, 1, 1},
                                           TUndoCase{"Stretch150", 0, 1.5f, 2}, TUndoCase{"Stretch37", 0, 0.37f, 1},
                                           TUndoCase{"Stretch103", 0, 1.03f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TTimescaleTest, HaltedStretchKeepsLengthAndMark) {
    auto take = Take(RampSamples(20000, 1));
    TestContext().RequestHalt(take->TakeNumber());
    EXPECT_FALSE(TimeStretch(*take, 0.5f, false, progress));
    EXPECT_EQ(take->Length(), 20000u);
    EXPECT_EQ(take->Mark().Length(), 20000u);
    EXPECT_EQ(take->Store().OpenCount(), 0);
}

}  // namespace
