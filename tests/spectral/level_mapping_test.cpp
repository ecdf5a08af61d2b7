#include <gtest/gtest.h>

#include <cmath>

#include "spectral/level_mapping.h"

namespace {

struct TStepsCase {
    double magnitude;
    int32_t scale;
    int32_t steps;
};

class DisplayStepsCase : public ::testing::TestWithParam<TStepsCase> {};

TEST_P(DisplayStepsCase, MapsMinus10To0AndMinus90ToScale) {
    const TStepsCase c = GetParam();
    EXPECT_EQ(DisplaySteps(float(c.magnitude), c.scale), c.steps) << c.magnitude;
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DisplayStepsCase,
    ::testing::Values(TStepsCase{std::pow(10.0, -0.5), 236, 0},     // −10 dB: top of the scale
                      TStepsCase{std::pow(10.0, -4.5), 236, 236},   // −90 dB: bottom
                      TStepsCase{std::pow(10.0, -4.5), 137, 137},   // any scale height
                      TStepsCase{0.0, 236, 236},                    // no signal at all
                      TStepsCase{1.0, 236, 0},                      // 0 dB clamped to the top
                      TStepsCase{1e-9, 236, 236},                   // −180 dB clamped to the bottom
                      TStepsCase{std::pow(10.0, -2.5), 236, 118},   // −50 dB: half way
                      TStepsCase{std::pow(10.0, -2.5), 100, 50},
                      TStepsCase{0.27, 236, 4},                     // a full-scale sine, Hamming-windowed
                      TStepsCase{std::pow(10.0, -2.5), -5, 0},      // a scale of no height
                      TStepsCase{std::nan(""), 236, 236}));

TEST(DisplaySteps, TruncatesTowardTheTop) {
    // −50.17 dB is 118.5 steps of 236: the pixel belongs to step 118.
    EXPECT_EQ(DisplaySteps(float(std::pow(10.0, -50.17 / 20)), 236), 118);
}

TEST(BinMagnitude, DividesByTheRootOfThePoints) {
    EXPECT_FLOAT_EQ(BinMagnitude(TComplex(3.0f, 4.0f), 16), 1.25f);
}

TEST(LevelDb, IsTwentyLog10AndMinusInfinityForSilence) {
    EXPECT_FLOAT_EQ(LevelDb(0.1f), -20.0f);
    EXPECT_TRUE(std::isinf(LevelDb(0.0f)));
    EXPECT_LT(LevelDb(0.0f), 0.0f);
}

}  // namespace
