#include <gtest/gtest.h>

#include "core/sample.h"
#include "spectral/analysis_block.h"
#include "test_support.h"

namespace {

// Frames whose left sample is 100·f and right sample −100·f.
std::vector<int16_t> CountingFrames(uint32_t frames, int channels) {
    std::vector<int16_t> samples;
    // Channels are interleaved, and 100·f fits 16 bits only up to f = 327; the longest take here
    // has 100 frames and ends at 9900.
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) samples.push_back(int16_t((c == 0 ? 100 : -100) * int(f)));
    return samples;
}

struct TBlock {
    explicit TBlock(uint32_t n) : data(TestServices(), n) { EXPECT_TRUE(data.Lock()); }
    float Re(uint32_t i) const { return data.Data()[i].re; }
    float Im(uint32_t i) const { return data.Data()[i].im; }
    TComplexArray data;
};

class AnalysisBlock : public ::testing::Test {
protected:
    std::unique_ptr<TSample> Take(uint32_t rate, uint16_t bits, uint16_t channels, uint32_t frames) {
        auto take = MakeTake(dir_.Path(), TPcmFormat::Make(rate, bits, channels), CountingFrames(frames, channels));
        EXPECT_TRUE(take->Store().Open());
        return take;
    }
    TTempDir dir_;
};

TEST_F(AnalysisBlock, FullBandwidthReadsConsecutiveFramesScaled) {
    auto take = Take(44100, 16, 2, 100);
    TBlock block(8);
    // Channel 1 is the right one, hence the negative values: frames 10 to 17 fill the real parts,
    // 40 to 47 the imaginary ones.
    ASSERT_TRUE(ReadAnalysisBlock(*take, block.data, 10, 40, 1, 8, 0));
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(block.Re(i), float(-100.0 * (10 + i) / 32767.0)) << i;
        EXPECT_FLOAT_EQ(block.Im(i), float(-100.0 * (40 + i) / 32767.0)) << i;
    }
    take->Store().Close();
}

TEST_F(AnalysisBlock, QuarterRateReadsEverySecondFrame) {
    auto take = Take(44100, 16, 1, 100);
    TBlock block(8);
    // Half the take's rate, 22050, over the requested 11025 is a step of 2, so the block covers
    // frames 3, 5, … 17.
    ASSERT_TRUE(ReadAnalysisBlock(*take, block.data, 3, 3, 0, 8, 44100 / 4));
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(block.Re(i), float(100.0 * (3 + 2 * i) / 32767.0)) << i;
        EXPECT_EQ(block.Im(i), 0.0f) << i;  // one start: the imaginary parts stay empty
    }
    take->Store().Close();
}

TEST_F(AnalysisBlock, EighthOfTheRateReadsEveryFourthFrame) {
    auto take = Take(44100, 16, 1, 100);
    TBlock block(8);
    ASSERT_TRUE(ReadAnalysisBlock(*take, block.data, 0, 0, 0, 8, 5512));
    // ⌊⌊i·44100/2⌋ / 5512⌋ steps by 4.0004 frames: 0, 4, 8, … 28.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(block.Re(i), float(400.0 * i / 32767.0)) << i;
    take->Store().Close();
}

TEST_F(AnalysisBlock, BlockPastTheEndIsPaddedWithZeros) {
    auto take = Take(8000, 16, 1, 20);
    TBlock block(8);
    // From frame 16 only four of the 20 frames are left, so point 3 is frame 19 (1900) and padding
    // starts at point 4. The second start, 30, lies wholly past the end.
    ASSERT_TRUE(ReadAnalysisBlock(*take, block.data, 16, 30, 0, 8, 0));
    EXPECT_FLOAT_EQ(block.Re(3), float(1900 / 32767.0));
    for (uint32_t i = 4; i < 8; ++i) EXPECT_EQ(block.Re(i), 0.0f) << i;
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(block.Im(i), 0.0f) << i;
    take->Store().Close();
}

TEST_F(AnalysisBlock, EightBitSamplesAreWidened) {
    // Multiples of 256 survive storage in 8 bits without loss, so the widened samples can be
    // compared exactly.
    auto take = MakeTake(dir_.Path(), TPcmFormat::Make(11025, 8, 1), {-32768, 0, 32512, 256});
    ASSERT_TRUE(take->Store().Open());
    TBlock block(4);
    ASSERT_TRUE(ReadAnalysisBlock(*take, block.data, 0, 0, 0, 4, 0));
    EXPECT_FLOAT_EQ(block.Re(0), float(-32768 / 32767.0));
    EXPECT_EQ(block.Re(1), 0.0f);
    EXPECT_FLOAT_EQ(block.Re(2), float(32512 / 32767.0));
    EXPECT_FLOAT_EQ(block.Re(3), float(256 / 32767.0));
    take->Store().Close();
}

TEST_F(AnalysisBlock, ClosedStoreLeavesTheDataAlone) {
    auto take = Take(44100, 16, 1, 100);
    take->Store().Close();
    TBlock block(4);
    // A marked element shows whether the refused call wrote samples or zeros before it gave up.
    block.data.Data()[2] = TComplex(0.5f, 0.25f);
    EXPECT_FALSE(ReadAnalysisBlock(*take, block.data, 0, 0, 0, 4, 0));
    EXPECT_EQ(block.Re(2), 0.5f);
    EXPECT_EQ(block.Im(2), 0.25f);
}

TEST_F(AnalysisBlock, CountBeyondTheArrayIsRefused) {
    auto take = Take(44100, 16, 1, 100);
    TBlock block(4);
    // The store is open and the take long enough, which leaves the array of four points as the
    // reason to refuse five.
    EXPECT_FALSE(ReadAnalysisBlock(*take, block.data, 0, 0, 0, 5, 0));
    take->Store().Close();
}

// A rate of 1 Hz makes half the rate 0: the block is read at 1 Hz instead
// of dividing by zero.
TEST_F(AnalysisBlock, RateOfOneHertzDoesNotDivideByZero) {
    auto take = Take(1, 16, 1, 100);
    TBlock block(4);
    ASSERT_TRUE(ReadAnalysisBlock(*take, block.data, 0, 0, 0, 4, 0));
    const float expected[4] = {0, 0, 100 / 32767.0f, 100 / 32767.0f};  // ⌊i/2⌋
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(block.Re(i), expected[i]) << i;
    take->Store().Close();
}

}  // namespace
