#include <gtest/gtest.h>

#include <cstddef>

#include "spectral/complex.h"
#include "spectral/spectral_arrays.h"
#include "test_support.h"

namespace {

const std::vector<std::string> kNoErrors;
const std::vector<std::string> kAllocationError{"Not enough to continue operation."};

// A request for count elements; fits tells whether the array must get them or end up with a count
// of 0 and one error.
struct TSizeCase {
    uint32_t count;
    bool complex;
    bool fits;
};

class AnalysisArraySize : public ::testing::TestWithParam<TSizeCase> {};

// Blocks hold at most 65536 bytes: 8192 complex values or 16384 floats.
TEST_P(AnalysisArraySize, AllocatesUpTo65536Bytes) {
    const TSizeCase c = GetParam();
    const uint32_t count =
        c.complex ? TComplexArray(TestServices(), c.count).Count() : TFloatArray(TestServices(), c.count).Count();
    EXPECT_EQ(count, c.fits ? c.count : 0u);
    EXPECT_EQ(TestContext().errors, c.fits ? kNoErrors : kAllocationError);
}

// Each limit is tried at the last size that fits and one above it: 8192 · 8 and 16384 · 4 are both
// 65536 bytes. A count of 0 is refused with the same error as one that is too large.
INSTANTIATE_TEST_SUITE_P(Limits, AnalysisArraySize,
                         ::testing::Values(TSizeCase{8192, true, true}, TSizeCase{8193, true, false},
                                           TSizeCase{16384, false, true}, TSizeCase{16385, false, false},
                                           TSizeCase{0, true, false}));

TEST(AnalysisArray, ElementsAreReachableOnlyWhileLocked) {
    TFloatArray array(TestServices(), 16);
    EXPECT_EQ(array.Data(), nullptr);
    ASSERT_TRUE(array.Lock());
    ASSERT_TRUE(array.Lock());
    EXPECT_EQ(array.LockCount(), 2);
    EXPECT_NE(array.Data(), nullptr);
    EXPECT_EQ(array.Element(3), array.Data() + 3);
    array.Unlock();
    array.Unlock();
    array.Unlock();
    EXPECT_EQ(array.LockCount(), 0);
    EXPECT_EQ(array.Data(), nullptr);
}

TEST(AnalysisArray, LockingAFailedArrayReportsAndKeepsTheCount) {
    TComplexArray array(TestServices(), 10000);
    TestContext().errors.clear();
    EXPECT_FALSE(array.Lock());
    EXPECT_EQ(array.LockCount(), 0);
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Memory locking error."});
}

TEST(TComplex, IsTwoFloatsRealFirst) {
    TComplexArray array(TestServices(), 4);
    ASSERT_TRUE(array.Lock());
    array.Data()[1] = TComplex(1.5f, -2.5f);
    const float* floats = reinterpret_cast<const float*>(array.Data());
    EXPECT_EQ(floats[2], 1.5f);
    EXPECT_EQ(floats[3], -2.5f);
}

TEST(TComplex, AbsDoesNotOverflowForLargeParts) {
    // The squares, about 1e61, exceed the float range although the result 5e30 does not.
    EXPECT_NEAR(Abs(TComplex(3e30f, 4e30f)) / 5e30, 1.0, 1e-7);
    EXPECT_DOUBLE_EQ(Abs(TComplex(-3.0f, 4.0f)), 5.0);
}

TEST(TComplex, OperatorsFollowTheirDefinitions) {
    const TComplex a(1.0f, 2.0f), b(3.0f, -4.0f);
    // (1 + 2i)(3 − 4i) = 3 + 8 + (6 − 4)i = 11 + 2i.
    const TComplex product = a * b;
    EXPECT_EQ(product.re, 11.0f);
    EXPECT_EQ(product.im, 2.0f);
    const TComplex shifted = 0.5f + a;
    EXPECT_EQ(shifted.re, 1.5f);
    EXPECT_EQ(shifted.im, 2.0f);  // a float added shifts only the real part
    TComplex scaled = a;
    const TComplex returned = (scaled *= 2.0f);
    EXPECT_EQ(returned.im, 4.0f);
    EXPECT_EQ(scaled.re, 2.0f);
    // The second addition reaches sum only if += returns a reference: 1 + 3 + 3 = 7 and 2 − 4 − 4
    // = −6.
    TComplex sum = a;
    (sum += b) += b;
    EXPECT_EQ(sum.re, 7.0f);
    EXPECT_EQ(sum.im, -6.0f);
    // The real part gives the length e^ln 2 = 2, the imaginary part a quarter turn, so the result
    // is 2i.
    const TComplex e = Exp(TComplex(std::log(2.0f), float(M_PI / 2)));
    EXPECT_NEAR(e.re, 0.0f, 1e-6);
    EXPECT_NEAR(e.im, 2.0f, 1e-6);
    TComplex c = b;
    c.Conjugate();
    EXPECT_EQ(c.im, Conj(b).im);
    EXPECT_EQ(c.im, 4.0f);
    EXPECT_EQ((b / 2.0f).im, -2.0f);
    EXPECT_EQ((a - b).im, 6.0f);
}

}  // namespace
