#include <gtest/gtest.h>

#include <cmath>

#include "core/pcm_format.h"
#include "spectral/analyzer_bars.h"
#include "spectral_test_support.h"
#include "test_support.h"

namespace {

constexpr uint32_t kBufferBytes = 32000;
constexpr int32_t kHeight = 120;

// A playback buffer of 16-bit PCM as the device plays it.
std::vector<uint8_t> Buffer(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(kBufferBytes, 0);
    for (size_t i = 0; i < samples.size() && 2 * i + 1 < bytes.size(); ++i)
        PutLe16(&bytes[2 * i], uint16_t(samples[i]));
    return bytes;
}

// The band with the fewest steps (the tallest bar) of a channel.
uint16_t TallestBar(TAnalyzerTransform& analyzer, int channel) {
    uint16_t tallest = 0;
    for (uint16_t i = 1; i < analyzer.Bands(); ++i)
        if (analyzer.BarSteps(channel, i, kHeight) < analyzer.BarSteps(channel, tallest, kHeight)) tallest = i;
    return tallest;
}

struct TToneCase {
    bool coprocessor;
    uint16_t bar;
};

class AnalyzerTone : public ::testing::TestWithParam<TToneCase> {};

// 1 kHz at 44100 Hz: bin 3 of 128 points (344.5 Hz apart), the third bar;
// bin 1 of 32 points (1378 Hz apart), the first bar.
TEST_P(AnalyzerTone, OneKilohertzPeaksInItsBar) {
    const TToneCase c = GetParam();
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 1);
    const auto buffer = Buffer(SineSamples(16000, 44100, {1000}));
    TAnalyzerTransform analyzer(TestServices(), AnalyzerBands(c.coprocessor));
    ASSERT_TRUE(analyzer.Ready());
    ASSERT_TRUE(analyzer.Analyse(format, buffer.data(), 16000, 9000));
    EXPECT_EQ(TallestBar(analyzer, 0), c.bar);
    EXPECT_LT(analyzer.BarSteps(0, c.bar, kHeight), analyzer.BarSteps(0, c.bar + 3, kHeight));
}

INSTANTIATE_TEST_SUITE_P(Bands, AnalyzerTone, ::testing::Values(TToneCase{true, 2}, TToneCase{false, 0}));

TEST(AnalyzerTransform, SilenceLeavesEveryBarWhite) {
    const TPcmFormat format = TPcmFormat::Make(22050, 16, 2);
    const auto buffer = Buffer(std::vector<int16_t>(16000, 0));
    TAnalyzerTransform analyzer(TestServices(), 64);
    ASSERT_TRUE(analyzer.Analyse(format, buffer.data(), 8000, 4000));
    for (int ch = 0; ch < 2; ++ch)
        for (uint16_t i = 0; i < 64; ++i) ASSERT_EQ(analyzer.BarSteps(ch, i, kHeight), kHeight);
}

TEST(AnalyzerTransform, StereoRightChannelIsTheImaginaryPart) {
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    const auto buffer = Buffer(SineSamples(8000, 128, {0, 10}));
    TAnalyzerTransform analyzer(TestServices(), 64);
    ASSERT_TRUE(analyzer.Analyse(format, buffer.data(), 8000, 3000));
    EXPECT_EQ(TallestBar(analyzer, 1), 9);  // bin 10
    for (uint16_t i = 0; i < 64; ++i) ASSERT_EQ(analyzer.BarSteps(0, i, kHeight), kHeight);
}

// During the first N frames of a buffer, and for positions past its end,
// the bars keep what they showed.
TEST(AnalyzerTransform, PositionsWithoutAFullBlockKeepTheBars) {
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 1);
    const auto tone = Buffer(SineSamples(16000, 44100, {1000}));
    const auto silence = Buffer(std::vector<int16_t>(16000, 0));
    TAnalyzerTransform analyzer(TestServices(), 16);
    ASSERT_TRUE(analyzer.Analyse(format, tone.data(), 16000, 8000));
    const int32_t before = analyzer.BarSteps(0, 0, kHeight);
    EXPECT_FALSE(analyzer.Analyse(format, silence.data(), 16000, 32));
    EXPECT_FALSE(analyzer.Analyse(format, silence.data(), 16000, 16001));
    EXPECT_EQ(analyzer.BarSteps(0, 0, kHeight), before);
    EXPECT_TRUE(analyzer.Analyse(format, silence.data(), 16000, 33));
    EXPECT_EQ(analyzer.BarSteps(0, 0, kHeight), kHeight);
}

TEST(AnalyzerBarSpan, BarsTouchAndFillTheirPanel) {
    // Mono: one panel over the whole width (client width − 40).
    const TBarSpan first = AnalyzerBarSpan(0, 1, 0, 16, 160, 20);
    const TBarSpan last = AnalyzerBarSpan(0, 1, 15, 16, 160, 20);
    EXPECT_EQ(first.left, 20);
    EXPECT_EQ(first.right, 31);
    EXPECT_EQ(last.right, 20 + 160 + 1);
    for (uint16_t i = 1; i < 16; ++i)
        EXPECT_EQ(AnalyzerBarSpan(0, 1, i, 16, 160, 20).left + 1, AnalyzerBarSpan(0, 1, i - 1, 16, 160, 20).right);
    // Stereo: two panels of (width − 20) / 2 with 20 pixels between them.
    EXPECT_EQ(AnalyzerBarSpan(1, 2, 0, 64, 370, 20).left, 20 + 175 + 20);
}

}  // namespace
