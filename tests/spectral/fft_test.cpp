#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "spectral/fft.h"
#include "test_support.h"

namespace {

// N-point data, work and twiddle arrays, locked; the twiddles unconjugated
// unless asked.
struct TFftArrays {
    explicit TFftArrays(uint32_t n, bool conjugate = false)
        : n(n), data(TestServices(), n), work(TestServices(), n), twiddles(TestServices(), n) {
        EXPECT_TRUE(MakeTwiddles(twiddles, conjugate));
        EXPECT_TRUE(data.Lock() && work.Lock() && twiddles.Lock());
    }
    void Load(const std::vector<std::complex<double>>& x) {
        for (uint32_t i = 0; i < n; ++i) data.Data()[i] = TComplex(float(x[i].real()), float(x[i].imag()));
    }
    std::complex<double> At(uint32_t j) const { return {data.Data()[j].re, data.Data()[j].im}; }
    bool Run() { return Fft(n, data, work, twiddles); }

    uint32_t n;
    TComplexArray data, work, twiddles;
};

std::vector<std::complex<double>> RandomPoints(uint32_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<std::complex<double>> x(n);
    for (auto& v : x) v = {double(float(value(random))), double(float(value(random)))};
    return x;
}

std::complex<double> Twiddle(uint64_t i, uint32_t n) { return std::polar(1.0, 2.0 * std::numbers::pi * double(i % n) / n); }

// Largest distance between the transform in data and the DFT by its
// definition, X[j] = 1/sqrt(N) Σ x[n] e^(+2πi·j·n/N), in double precision.
double WorstDeviationFromDft(const TFftArrays& a, const std::vector<std::complex<double>>& x) {
    const uint32_t n = a.n;
    const uint32_t step = n > 1024 ? n / 256 : 1;  // the big sizes on a sample of bins
    double worst = 0;
    for (uint32_t j = 0; j < n; j += step) {
        std::complex<double> sum = 0;
        for (uint32_t k = 0; k < n; ++k) sum += x[k] * Twiddle(uint64_t(j) * k, n);
        worst = std::max(worst, std::abs(sum / std::sqrt(double(n)) - a.At(j)));
    }
    return worst;
}

class FftAgainstDft : public ::testing::TestWithParam<uint32_t> {};

// With a correctly rounded table the transform is as exact as float allows.
TEST_P(FftAgainstDft, MatchesTheDefinitionWithAnExactTable) {
    const uint32_t n = GetParam();
    TFftArrays a(n);
    for (uint32_t i = 0; i < n; ++i) {
        const auto w = Twiddle(i, n);
        a.twiddles.Data()[i] = TComplex(float(w.real()), float(w.imag()));
    }
    const auto x = RandomPoints(n, n);
    a.Load(x);
    ASSERT_TRUE(a.Run());
    // Random points of magnitude below 1.5 give bins of rms about 0.8.
    EXPECT_LT(WorstDeviationFromDft(a, x), 1.5e-7 * std::log2(double(n)));
}

// The table built by the recurrence drifts by about one float step per
// entry; the transform inherits that and no more.
TEST_P(FftAgainstDft, MatchesTheDefinitionWithTheRecurrenceTable) {
    const uint32_t n = GetParam();
    TFftArrays a(n);
    const auto x = RandomPoints(n, n + 1);
    a.Load(x);
    ASSERT_TRUE(a.Run());
    EXPECT_LT(WorstDeviationFromDft(a, x), 2e-6 * std::log2(double(n)) + 1e-7 * n);
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FftAgainstDft,
                         ::testing::Values(2u, 4u, 8u, 16u, 32u, 128u, 256u, 512u, 1024u, 4096u, 8192u));

TEST(Fft, TwoPointsAreSumAndDifference) {
    TFftArrays a(2);
    a.Load({{0.75, -0.5}, {0.25, 0.125}});
    ASSERT_TRUE(a.Run());
    const double s = std::sqrt(2.0);
    EXPECT_NEAR(a.At(0).real(), 1.0 / s, 1e-6);
    EXPECT_NEAR(a.At(0).imag(), -0.375 / s, 1e-6);
    EXPECT_NEAR(a.At(1).real(), 0.5 / s, 1e-6);
    EXPECT_NEAR(a.At(1).imag(), -0.625 / s, 1e-6);
}

TEST(Fft, ConstantInputFillsOnlyBinZero) {
    const uint32_t n = 512;
    TFftArrays a(n);
    a.Load(std::vector<std::complex<double>>(n, {0.3, 0.0}));
    ASSERT_TRUE(a.Run());
    EXPECT_NEAR(a.At(0).real(), 0.3 * std::sqrt(double(n)), 1e-4);
    for (uint32_t j = 1; j < n; ++j) ASSERT_LT(std::abs(a.At(j)), 1e-4) << j;
}

// e^(+2πi·n·f/N) lands in bin N − f with the unconjugated table and in bin f
// with the conjugated one.
TEST(Fft, PositiveExponentToneLandsByTableDirection) {
    const uint32_t n = 256, f = 37;
    for (bool conjugate : {false, true}) {
        TFftArrays a(n, conjugate);
        std::vector<std::complex<double>> x(n);
        for (uint32_t i = 0; i < n; ++i) x[i] = std::polar(1.0, 2.0 * std::numbers::pi * i * f / n);
        a.Load(x);
        ASSERT_TRUE(a.Run());
        const uint32_t bin = conjugate ? f : n - f;
        EXPECT_NEAR(std::abs(a.At(bin)), std::sqrt(double(n)), 1e-3) << conjugate;
        for (uint32_t j = 0; j < n; ++j) {
            if (j == bin) continue;
            ASSERT_LT(std::abs(a.At(j)), 1e-3) << conjugate << " bin " << j;
        }
    }
}

TEST(Fft, RefusesSizesAndArraysThatDoNotFit) {
    TFftArrays a(64);
    const std::vector<std::complex<double>> x(64, {0.5, 0.0});
    a.Load(x);
    for (uint32_t n : {0u, 1u, 3u, 48u, 128u}) EXPECT_FALSE(Fft(n, a.data, a.work, a.twiddles)) << n;
    a.work.Unlock();
    EXPECT_FALSE(Fft(64, a.data, a.work, a.twiddles));
    // Nothing was touched by the refused calls.
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(a.data.Data()[i].re, 0.5f);
}

TEST(MakeTwiddles, RecurrenceStaysOnTheUnitCircle) {
    for (uint32_t n : {8u, 1024u, 8192u}) {
        TComplexArray table(TestServices(), n);
        ASSERT_TRUE(MakeTwiddles(table, false));
        EXPECT_EQ(table.LockCount(), 0);
        ASSERT_TRUE(table.Lock());
        const TComplex* w = table.Data();
        EXPECT_EQ(w[0].re, 1.0f);
        EXPECT_EQ(w[0].im, 0.0f);
        double worst = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const std::complex<double> exact = std::polar(1.0, 2.0 * std::numbers::pi * i / n);
            worst = std::max(worst, std::abs(exact - std::complex<double>(w[i].re, w[i].im)));
        }
        // Products rounded to float drift by about one float step per entry at most.
        EXPECT_LT(worst, 1.2e-7 * n) << n;
        EXPECT_GT(worst, 0.0) << n;  // built by multiplication, not by cos and sin
        EXPECT_GT(w[n / 4].im, 0.999f) << n;
    }
}

TEST(MakeTwiddles, ConjugatedTableMirrorsTheImaginaryParts) {
    TComplexArray plain(TestServices(), 64), mirrored(TestServices(), 64);
    ASSERT_TRUE(MakeTwiddles(plain, false));
    ASSERT_TRUE(MakeTwiddles(mirrored, true));
    ASSERT_TRUE(plain.Lock() && mirrored.Lock());
    for (uint32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(plain.Data()[i].re, mirrored.Data()[i].re);
        EXPECT_EQ(plain.Data()[i].im, -mirrored.Data()[i].im);
    }
}

TEST(MakeTwiddles, FailedArrayReportsLockError) {
    TComplexArray missing(TestServices(), 9000);
    TestContext().errors.clear();
    EXPECT_FALSE(MakeTwiddles(missing, false));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Memory locking error."});
}

// Two real channels packed as re and im, separated from one transform,
// equal the transforms of each channel alone.
TEST(ChannelBin, SeparatesTwoRealChannels) {
    const uint32_t n = 128;
    const auto left = RandomPoints(n, 1), right = RandomPoints(n, 2);
    TFftArrays packed(n), alone0(n), alone1(n);
    std::vector<std::complex<double>> p(n), l(n), r(n);
    for (uint32_t i = 0; i < n; ++i) {
        p[i] = {left[i].real(), right[i].real()};
        l[i] = left[i].real();
        r[i] = right[i].real();
    }
    packed.Load(p);
    alone0.Load(l);
    alone1.Load(r);
    ASSERT_TRUE(packed.Run() && alone0.Run() && alone1.Run());
    for (uint32_t k = 0; k <= n / 2; ++k) {
        const TComplex c0 = ChannelBin(packed.data.Data(), k, n, 0);
        const TComplex c1 = ChannelBin(packed.data.Data(), k, n, 1);
        EXPECT_NEAR(c0.re, alone0.At(k).real(), 1e-5) << k;
        EXPECT_NEAR(c0.im, alone0.At(k).imag(), 1e-5) << k;
        EXPECT_NEAR(c1.re, alone1.At(k).real(), 1e-5) << k;
        EXPECT_NEAR(c1.im, alone1.At(k).imag(), 1e-5) << k;
    }
}

TEST(ChannelBin, RealSignalAloneGivesSilentSecondChannel) {
    const uint32_t n = 64;
    TFftArrays a(n);
    auto x = RandomPoints(n, 7);
    for (auto& v : x) v = v.real();
    a.Load(x);
    ASSERT_TRUE(a.Run());
    for (uint32_t k = 0; k <= n / 2; ++k) {
        const TComplex c = ChannelBin(a.data.Data(), k, n, 1);
        EXPECT_LT(std::hypot(c.re, c.im), 1e-6) << k;
    }
}

}  // namespace
