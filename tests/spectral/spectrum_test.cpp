/*
 * Checks the single-block spectrum: a block of 1024 frames is placed at the mark, moved back if it
 * would pass the end of the take, and analysed per channel into 1024 magnitudes. Test tones have
 * whole cycles per 1024 frames, so each peak falls on a known bin. Refused takes and unreadable
 * stores must leave the result empty. The last tests cover the block placement and the mapping
 * from plot columns to bins on their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/sample.h"
#include "spectral/spectrum.h"
#include "spectral_test_support.h"
#include "test_support.h"

namespace {

class Spectrum : public ::testing::Test {
protected:
    std::unique_ptr<TSample> Take(const TPcmFormat& format, const std::vector<int16_t>& samples) {
        return MakeTake(dir_.Path(), format, samples);
    }
    TTempDir dir_;
    TSpectrum spectrum_;
};

TEST_F(Spectrum, TakeOf1023FramesIsRefused) {
    auto take = Take(TPcmFormat::Make(44100, 16, 1), std::vector<int16_t>(1023, 100));
    EXPECT_FALSE(ComputeSpectrum(*take, spectrum_));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Take is too small to create spectrum."});
    EXPECT_TRUE(spectrum_.magnitude.empty());
}

TEST_F(Spectrum, TakeOf1024FramesIsAnalysedWhole) {
    auto take = Take(TPcmFormat::Make(44100, 16, 1), SineSamples(1024, 1024, {64}));
    // The mark starts at 500, but a take of 1024 frames has room for one block only, so the block
    // must start at 0.
    take->Mark().Push(500, 700);
    ASSERT_TRUE(ComputeSpectrum(*take, spectrum_));
    EXPECT_TRUE(TestContext().errors.empty());
    EXPECT_EQ(spectrum_.blockStart, 0u);
    // The search starts at bin 1 to leave out the constant part of the signal in bin 0.
    EXPECT_EQ(PeakOf(spectrum_.magnitude[0], 1, 512).index, 64u);
}

// A full-scale sine on bin 100, Hamming-windowed, peaks at about −11.4 dB
// (magnitude 0.27); its mirror image sits in bin 1024 − 100.
TEST_F(Spectrum, FullScaleSinePeaksNearMinus11Point4Db) {
    auto take = Take(TPcmFormat::Make(44100, 16, 1), SineSamples(5000, 1024, {100}));
    ASSERT_TRUE(ComputeSpectrum(*take, spectrum_));
    ASSERT_EQ(spectrum_.channels, 1);
    ASSERT_EQ(spectrum_.magnitude[0].size(), 1024u);
    // The range ends at 512 because the mirror image is as strong as the tone and might otherwise
    // be found instead.
    const TPeak peak = PeakOf(spectrum_.magnitude[0], 0, 512);
    EXPECT_EQ(peak.index, 100u);
    EXPECT_NEAR(peak.levelDb, -11.4, 0.1);
    EXPECT_NEAR(spectrum_.magnitude[0][924], spectrum_.magnitude[0][100], 1e-4);
    // Far from the tone the window must have suppressed leakage to below 1e-4, which is −80 dB.
    EXPECT_LT(spectrum_.magnitude[0][300], 1e-4);
}

TEST_F(Spectrum, StereoChannelsAreAnalysedSeparately) {
    auto take = Take(TPcmFormat::Make(22050, 16, 2), SineSamples(3000, 1024, {50, 0}));
    ASSERT_TRUE(ComputeSpectrum(*take, spectrum_));
    ASSERT_EQ(spectrum_.channels, 2);
    EXPECT_EQ(spectrum_.sampleRate, 22050u);
    EXPECT_EQ(PeakOf(spectrum_.magnitude[0], 1, 512).index, 50u);
    // Exact zeros are required: any trace of the first channel would show here.
    for (float m : spectrum_.magnitude[1]) ASSERT_EQ(m, 0.0f);
}

// 100 frames before the end, the block is moved back to the last 1024 frames.
TEST_F(Spectrum, BlockNearTheEndIsMovedBack) {
    std::vector<int16_t> samples(4000, 0);
    // The tone fills just the last 1024 frames, from 4000 − 1024 = 2976. A block placed anywhere
    // else would take in silence and fall short of the full −11.4 dB.
    for (uint32_t f = 2976; f < 4000; ++f) samples[f] = int16_t(32767 * std::sin(2 * M_PI * 30 * f / 1024.0));
    auto take = Take(TPcmFormat::Make(44100, 16, 1), samples);
    take->Mark().Push(3900, 4000);
    ASSERT_TRUE(ComputeSpectrum(*take, spectrum_));
    EXPECT_EQ(spectrum_.blockStart, 2976u);
    EXPECT_NEAR(PeakOf(spectrum_.magnitude[0], 1, 512).levelDb, -11.4, 0.1);
    // Only the analysed block moves; the user's mark must stay where it was.
    EXPECT_EQ(take->Mark().From(), 3900u);
}

TEST_F(Spectrum, SilenceHasNoMagnitude) {
    auto take = Take(TPcmFormat::Make(8000, 8, 1), std::vector<int16_t>(2000, 0));
    ASSERT_TRUE(ComputeSpectrum(*take, spectrum_));
    for (float m : spectrum_.magnitude[0]) ASSERT_EQ(m, 0.0f);
    EXPECT_EQ(take->Store().OpenCount(), 0);
}

TEST_F(Spectrum, StoreThatWillNotOpenGivesNoSpectrum) {
    auto take = Take(TPcmFormat::Make(8000, 16, 1), SineSamples(2000, 1024, {10}));
    // Without its file the store cannot be opened, and the magnitudes must stay empty rather than
    // hold partial data.
    std::filesystem::remove(take->Store().Path());
    EXPECT_FALSE(ComputeSpectrum(*take, spectrum_));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Cannot access disk."});
    EXPECT_TRUE(spectrum_.magnitude.empty());
}

TEST(SpectrumBlockStart, MovesBackOnlyWhenPastTheEnd) {
    EXPECT_EQ(SpectrumBlockStart(0, 1024), 0u);
    // 976 + 1024 = 2000 just fits; one frame later the block has to move back by one.
    EXPECT_EQ(SpectrumBlockStart(976, 2000), 976u);
    EXPECT_EQ(SpectrumBlockStart(977, 2000), 976u);
    // In 32 bits 0xFFFFFFF0 + 1024 wraps to 1008, which would look well inside the take, so the
    // comparison must not be made on the wrapped sum.
    EXPECT_EQ(SpectrumBlockStart(0xFFFFFFF0u, 0xFFFFFFF8u), 0xFFFFFFF8u - 1024);
}

// Column j shows bin ⌊j·511/W⌋ + 2: bins 2 … 512 across the plot, so a tone
// on bin 100 is drawn in the column whose bin is nearest to 100.
TEST(SpectrumColumnBin, CoversBinsTwoTo512) {
    EXPECT_EQ(SpectrumColumnBin(0, 600), 2u);
    // 599 · 511 / 600 = 510.1, cut to 510, plus 2 gives the last bin, 512.
    EXPECT_EQ(SpectrumColumnBin(599, 600), 512u);
    EXPECT_EQ(SpectrumColumnBin(510, 511), 512u);
    EXPECT_EQ(SpectrumColumnBin(1, 2), 257u);
    int32_t nearest = 0;
    // Column 116 gives 116 · 511 / 600 = 98.8, cut to 98, plus 2 = 100; the strict comparison
    // keeps the first column among equals.
    for (int32_t j = 0; j < 600; ++j)
        if (std::abs(int(SpectrumColumnBin(j, 600)) - 100) < std::abs(int(SpectrumColumnBin(nearest, 600)) - 100))
            nearest = j;
    EXPECT_EQ(SpectrumColumnBin(nearest, 600), 100u);
    EXPECT_EQ(nearest, 116);
}

}  // namespace
