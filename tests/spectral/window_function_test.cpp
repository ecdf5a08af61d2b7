#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "spectral/window_function.h"
#include "test_support.h"

namespace {

std::vector<float> Window(uint32_t n, int16_t type, float fill = -7.0f) {
    TFloatArray array(TestServices(), n);
    EXPECT_TRUE(array.Lock());
    for (uint32_t i = 0; i < n; ++i) array.Data()[i] = fill;
    MakeWindow(array, n, type);
    return std::vector<float>(array.Data(), array.Data() + n);
}

struct TWindowEnds {
    int16_t type;
    double end;     // w[0] = w[N−1]
    double middle;  // w[N/2] for N = 1025
};

class WindowShape : public ::testing::TestWithParam<TWindowEnds> {};

TEST_P(WindowShape, EndsMiddleAndSymmetry) {
    const TWindowEnds c = GetParam();
    // An odd length puts element 512 exactly at the centre, where Hamming gives 0.54 + 0.46 = 1;
    // at the ends it gives 0.54 − 0.46 = 0.08.
    const uint32_t n = 1025;
    const auto w = Window(n, c.type);
    EXPECT_NEAR(w[0], c.end, 1e-6);
    EXPECT_NEAR(w[n - 1], c.end, 1e-6);
    EXPECT_NEAR(w[n / 2], c.middle, 1e-6);
    for (uint32_t i = 0; i < n; ++i) ASSERT_NEAR(w[i], w[n - 1 - i], 2e-6) << i;
}

// The triangular window is missing here because it leaves the middle element of an odd length
// unwritten; it has tests of its own.
INSTANTIATE_TEST_SUITE_P(Types, WindowShape,
                         ::testing::Values(TWindowEnds{kWindowHamming, 0.08, 1.0}, TWindowEnds{kWindowHann, 0.0, 1.0},
                                           TWindowEnds{kWindowBlackman, 0.0, 1.0},
                                           TWindowEnds{kWindowBlackmanHarris, 0.00006, 1.0},
                                           TWindowEnds{kWindowSquaredHann, 0.0, 1.0}));

TEST(MakeWindow, HammingWeightsFollowTheCosine) {
    const uint32_t n = 1024;
    const auto w = Window(n, kWindowHamming);
    for (uint32_t i : {1u, 100u, 256u, 511u, 700u})
        EXPECT_NEAR(w[i], 0.54 - 0.46 * std::cos(2 * M_PI * i / (n - 1)), 1e-6) << i;
}

TEST(MakeWindow, SquaredHannIsHannSquared) {
    const auto hann = Window(64, kWindowHann), squared = Window(64, kWindowSquaredHann);
    for (uint32_t i = 0; i < 64; ++i) ASSERT_NEAR(squared[i], hann[i] * hann[i], 1e-6) << i;
}

TEST(MakeWindow, TriangularOfEightPointsStaysBelowOne) {
    const auto w = Window(8, kWindowTriangular);
    // The weights are 2i / 7 from either end. The centre, 3.5, falls between two points, so the
    // largest weight is 6/7.
    const std::vector<double> expected{0, 2.0 / 7, 4.0 / 7, 6.0 / 7, 6.0 / 7, 4.0 / 7, 2.0 / 7, 0};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_NEAR(w[i], expected[i], 1e-6) << i;
}

TEST(MakeWindow, TriangularOfOddLengthLeavesTheMiddle) {
    const auto w = Window(7, kWindowTriangular);
    // The two halves cover elements 0 to 2 and 4 to 6, and element 3 keeps its fill.
    EXPECT_EQ(w[3], -7.0f);
    EXPECT_NEAR(w[2], 2 * 2.0 / 6, 1e-6);
}

TEST(MakeWindow, UnknownTypesShortLengthsAndSmallArraysChangeNothing) {
    for (int16_t type : {0, 7, -1}) {
        const auto w = Window(16, type);
        EXPECT_EQ(w[5], -7.0f) << type;
    }
    EXPECT_EQ(Window(1, kWindowHamming)[0], -7.0f);  // 2π/(N−1) has no value for one point
    TFloatArray small(TestServices(), 8);
    ASSERT_TRUE(small.Lock());
    EXPECT_FALSE(MakeWindow(small, 16, kWindowHamming));
    TFloatArray unlocked(TestServices(), 8);
    EXPECT_FALSE(MakeWindow(unlocked, 8, kWindowHamming));
}

TEST(ApplyWindow, MultipliesAndDividesBothParts) {
    TComplexArray data(TestServices(), 4);
    TFloatArray window(TestServices(), 4);
    ASSERT_TRUE(data.Lock() && window.Lock());
    const float weights[4] = {0.5f, 2.0f, 0.0f, 0.25f};
    for (uint32_t i = 0; i < 4; ++i) {
        data.Data()[i] = TComplex(1.0f + i, -2.0f);
        window.Data()[i] = weights[i];
    }
    ASSERT_TRUE(ApplyWindow(data, window, false));
    EXPECT_EQ(data.Data()[0].re, 0.5f);
    EXPECT_EQ(data.Data()[1].im, -4.0f);
    EXPECT_EQ(data.Data()[2].re, 0.0f);
    data.Data()[2] = TComplex(3.0f, 3.0f);
    ASSERT_TRUE(ApplyWindow(data, window, true));
    EXPECT_EQ(data.Data()[0].re, 1.0f);
    EXPECT_EQ(data.Data()[1].im, -2.0f);
    EXPECT_EQ(data.Data()[3].re, 4.0f);
    // A weight of 0 cannot be divided out: the element stays finite and unchanged.
    EXPECT_EQ(data.Data()[2].re, 3.0f);
    EXPECT_EQ(data.Data()[2].im, 3.0f);
}

TEST(ApplyWindow, ShorterWindowLeavesTheRest) {
    TComplexArray data(TestServices(), 8);
    TFloatArray window(TestServices(), 4);
    ASSERT_TRUE(data.Lock() && window.Lock());
    for (uint32_t i = 0; i < 8; ++i) data.Data()[i] = TComplex(1.0f, 1.0f);
    for (uint32_t i = 0; i < 4; ++i) window.Data()[i] = 3.0f;
    ASSERT_TRUE(ApplyWindow(data, window, false));
    EXPECT_EQ(data.Data()[3].re, 3.0f);
    EXPECT_EQ(data.Data()[4].re, 1.0f);
}

}  // namespace
