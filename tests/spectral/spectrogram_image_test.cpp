#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/sample.h"
#include "spectral/palette.h"
#include "spectral/spectrogram_image.h"
#include "spectral_test_support.h"
#include "test_support.h"

namespace {

// The expected image size for one accuracy and channel count; bands is the number of rows per
// channel, not for the whole image.
struct TResolutionCase {
    int16_t accuracy;
    uint16_t channels;
    uint16_t width;
    uint16_t bands;
};

class SpectrogramResolutionCase : public ::testing::TestWithParam<TResolutionCase> {};

TEST_P(SpectrogramResolutionCase, WidthAndBandsFollowAccuracyAndChannels) {
    const TResolutionCase c = GetParam();
    TSpectrogramResolution r;
    ASSERT_TRUE(SpectrogramResolution(c.accuracy, c.channels, r));
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.bands, c.bands);
}

// Each accuracy step halves both width and bands. A second channel halves the bands again, so the
// total height stays the same: 512 rows at accuracy 0, as one panel of 512 or two of 256.
INSTANTIATE_TEST_SUITE_P(Table, SpectrogramResolutionCase,
                         ::testing::Values(TResolutionCase{0, 1, 640, 512}, TResolutionCase{0, 2, 640, 256},
                                           TResolutionCase{1, 1, 320, 256}, TResolutionCase{1, 2, 320, 128},
                                           TResolutionCase{2, 1, 160, 128}, TResolutionCase{2, 2, 160, 64}));

TEST(SpectrogramResolution, UnknownAccuracyIsRefused) {
    TSpectrogramResolution r;
    EXPECT_FALSE(SpectrogramResolution(3, 1, r));
    EXPECT_FALSE(SpectrogramResolution(-1, 2, r));
}

TEST(SpectrogramMaxFrequency, DividesTheRateByTwiceTheBandWidth) {
    // The division is 44100 / (2 · 1); with a band width of 4 it is 44100 / 8 = 5512.5, cut to
    // 5512.
    EXPECT_EQ(SpectrogramMaxFrequency(44100, 1), 22050u);
    EXPECT_EQ(SpectrogramMaxFrequency(44100, 2), 11025u);
    EXPECT_EQ(SpectrogramMaxFrequency(44100, 4), 5512u);
    EXPECT_EQ(SpectrogramMaxFrequency(44100, 0), 22050u);  // a band width of 0 would divide by zero
    EXPECT_EQ(SpectrogramMaxFrequency(5, 4), 1u);          // never 0 Hz
}

struct THopCase {
    uint32_t markLength;
    uint16_t width;
    uint32_t hop;
};

class SpectrogramHopCase : public ::testing::TestWithParam<THopCase> {};

// The expected hops follow (markLength − width / 2) / (2 · width) − 1 in whole numbers, with
// negative results raised to 0. For 10000 frames and 640 columns that is 9680 / 1280 = 7, less 1,
// so 6.
TEST_P(SpectrogramHopCase, NeverStepsBeforeTheMark) {
    const THopCase c = GetParam();
    EXPECT_EQ(SpectrogramHop(c.markLength, c.width), c.hop) << c.markLength << " / " << c.width;
}

INSTANTIATE_TEST_SUITE_P(Ranges, SpectrogramHopCase,
                         ::testing::Values(THopCase{513, 640, 0},      // the formula's −1
                                           THopCase{2879, 640, 0},     // (2879 − 320) / 1280 = 1
                                           THopCase{2880, 640, 1},
                                           THopCase{10000, 640, 6},
                                           THopCase{26460000, 640, 20670},
                                           THopCase{100, 640, 0},      // shorter than half the width
                                           THopCase{1000, 160, 1}));

TEST(CheckSpectrogramRange, RefusesMarksOf512FramesOrLess) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(8000, 16, 1), std::vector<int16_t>(600, 0));
    // The end of a mark is exclusive: 10 to 522 is 512 frames and is refused, and one frame more
    // is enough.
    take->Mark().Push(10, 522);
    EXPECT_FALSE(CheckSpectrogramRange(*take));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Marked area is too small for spectrogram."});
    TestContext().errors.clear();
    take->Mark().Push(10, 523);
    EXPECT_TRUE(CheckSpectrogramRange(*take));
    EXPECT_TRUE(TestContext().errors.empty());
}

// The brightest row of every column.
std::vector<uint32_t> BrightestRows(const TSpectrogramImage& image, uint32_t firstRow, uint32_t rows) {
    std::vector<uint32_t> brightest;
    for (uint32_t x = 0; x < image.width; ++x) {
        // Starting from the first row and replacing it only for a strictly larger index makes the
        // topmost row win a tie; a silent column therefore reports firstRow.
        uint32_t best = firstRow;
        for (uint32_t r = firstRow; r < firstRow + rows; ++r)
            if (image.At(x, r) > image.At(x, best)) best = r;
        brightest.push_back(best);
    }
    return brightest;
}

// Holds the temporary directory that backs the takes and the image that receives the result. Each
// take is a local of its test, so it is destroyed before dir_ is.
class Spectrogram : public ::testing::Test {
protected:
    std::unique_ptr<TSample> Take(const TPcmFormat& format, const std::vector<int16_t>& samples) {
        return MakeTake(dir_.Path(), format, samples);
    }
    TTempDir dir_;
    TSpectrogramImage image_;
};

TEST_F(Spectrogram, SilenceIsIndexZeroEverywhere) {
    // The vector holds 20000 frames of two interleaved samples, hence the factor 2.
    auto take = Take(TPcmFormat::Make(44100, 16, 2), std::vector<int16_t>(2 * 20000, 0));
    ASSERT_EQ(ComputeSpectrogram(*take, 0, 1, nullptr, image_), TSpectrogramOutcome::Complete);
    EXPECT_EQ(image_.width, 640);
    // Two channels of 256 bands are stacked into 512 rows.
    EXPECT_EQ(image_.Height(), 512);
    ASSERT_EQ(image_.pixels.size(), 640u * 512u);
    EXPECT_TRUE(std::all_of(image_.pixels.begin(), image_.pixels.end(), [](uint8_t p) { return p == 0; }));
    EXPECT_EQ(take->Activity(), kActivityIdle);
    // The computation must have closed the store it opened; a count left above 0 would mean an
    // unbalanced open.
    EXPECT_EQ(take->Store().OpenCount(), 0);
}

// A full-scale tone on bin 40 of the 512-point transform peaks in that
// band's row of every column, at about −11.4 dB (palette index 232).
TEST_F(Spectrogram, ToneLightsItsBandInEveryColumn) {
    auto take = Take(TPcmFormat::Make(44100, 16, 1), SineSamples(30000, 512, {40}));
    ASSERT_EQ(ComputeSpectrogram(*take, 1, 1, nullptr, image_), TSpectrogramOutcome::Complete);
    ASSERT_EQ(image_.bands, 256);
    EXPECT_EQ(image_.maxFrequency, 22050u);
    const uint32_t row = image_.RowOf(0, 40);
    // 256 bands − bin 40 = 216: low frequencies lie at the bottom of the panel.
    EXPECT_EQ(row, 216u);
    for (uint32_t best : BrightestRows(image_, 0, 256)) ASSERT_EQ(best, row);
    // The scale spreads 80 dB over 236 steps. A peak at −11.4 dB is 1.4 dB below the top, which is
    // 4.1 steps, cut to 4, and 236 − 4 = 232.
    for (uint32_t x = 0; x < image_.width; ++x) ASSERT_EQ(image_.At(x, row), 232) << x;
    // Far from the tone the Hamming window's sidelobes are below −90 dB.
    EXPECT_EQ(image_.At(7, image_.RowOf(0, 200)), 0);
}

TEST_F(Spectrogram, StereoChannelsHaveTheirOwnRows) {
    // With 128 bands per channel the transform has 256 points, so a period of 256 frames puts 20
    // cycles exactly on bin 20. The second channel is silent.
    auto take = Take(TPcmFormat::Make(44100, 16, 2), SineSamples(30000, 256, {20, 0}));
    ASSERT_EQ(ComputeSpectrogram(*take, 1, 1, nullptr, image_), TSpectrogramOutcome::Complete);
    ASSERT_EQ(image_.bands, 128);
    ASSERT_EQ(image_.Height(), 256);
    for (uint32_t best : BrightestRows(image_, 0, 128)) ASSERT_EQ(best, image_.RowOf(0, 20));
    // Rows 128 to 255 belong to the silent channel; anything but 0 there would mean that samples
    // or rows of the two channels had been mixed.
    for (uint32_t r = 128; r < 256; ++r)
        for (uint32_t x = 0; x < image_.width; ++x) ASSERT_EQ(image_.At(x, r), 0) << x << ", " << r;
}

// Band width 4 at 44100 Hz shows up to 5512 Hz by reading every fourth
// frame: a tone of 32 cycles per 1024 frames lands on bin 32 of 256.
TEST_F(Spectrogram, NarrowBandWidthDecimates) {
    auto take = Take(TPcmFormat::Make(44100, 16, 1), SineSamples(60000, 1024, {32}));
    ASSERT_EQ(ComputeSpectrogram(*take, 2, 4, nullptr, image_), TSpectrogramOutcome::Complete);
    EXPECT_EQ(image_.maxFrequency, 5512u);
    // Without the decimation a block of 256 frames would hold just 8 cycles, and the tone would
    // show on bin 8 instead.
    for (uint32_t best : BrightestRows(image_, 0, 128)) ASSERT_EQ(best, image_.RowOf(0, 32));
}

// A square wave's fundamental lies above −10 dB: index 236, past the last
// palette entry, which shows as the top colour.
TEST_F(Spectrogram, LevelsAboveTheScaleGetIndex236) {
    std::vector<int16_t> square(30000);
    // The sign changes every 64 frames. The fundamental of a square wave is 4/π times its
    // amplitude, about 2.1 dB more than a sine of the same height, which lifts the peak from −11.4
    // to about −9.3 dB.
    for (uint32_t f = 0; f < square.size(); ++f) square[f] = (f / 64) % 2 ? -32767 : 32767;
    auto take = Take(TPcmFormat::Make(44100, 16, 1), square);
    ASSERT_EQ(ComputeSpectrogram(*take, 1, 1, nullptr, image_), TSpectrogramOutcome::Complete);
    const uint8_t highest = *std::max_element(image_.pixels.begin(), image_.pixels.end());
    EXPECT_EQ(highest, 236);
    EXPECT_EQ(image_.At(0, image_.RowOf(0, 4)), 236);  // 128 frames per cycle: bin 4 of 512
}

// A 513-frame mark is too short for the columns to advance: every column
// shows the block at the mark, the second of each pair included.
TEST_F(Spectrogram, ShortRangeRepeatsItsFirstColumn) {
    // Accuracy 0 in mono gives 512 bands and so a transform of 1024 points, which makes 100 cycles
    // per 1024 frames land on bin 100.
    auto take = Take(TPcmFormat::Make(44100, 16, 1), SineSamples(4000, 1024, {100}));
    take->Mark().Push(1000, 1513);
    ASSERT_EQ(ComputeSpectrogram(*take, 0, 1, nullptr, image_), TSpectrogramOutcome::Complete);
    EXPECT_EQ(image_.markStart, 1000u);
    EXPECT_EQ(image_.markLength, 513u);
    // Proves that the first column holds the tone; otherwise the comparison below would also pass
    // for an image left blank.
    EXPECT_GT(image_.At(0, image_.RowOf(0, 100)), 200);
    for (uint32_t x = 1; x < image_.width; ++x)
        for (uint32_t r = 0; r < image_.Height(); ++r) ASSERT_EQ(image_.At(x, r), image_.At(0, r)) << x << ", " << r;
}

// Columns walk through the range: a tone that starts halfway shows only in
// the later columns.
TEST_F(Spectrogram, ColumnsFollowTheRange) {
    auto samples = SineSamples(64000, 512, {40});
    // The first 32000 of 64000 frames are silenced, so the tone begins near column 160 of 320.
    std::fill(samples.begin(), samples.begin() + 32000, int16_t(0));
    auto take = Take(TPcmFormat::Make(44100, 16, 1), samples);
    ASSERT_EQ(ComputeSpectrogram(*take, 1, 1, nullptr, image_), TSpectrogramOutcome::Complete);
    const uint32_t row = image_.RowOf(0, 40);
    // The columns checked keep some distance from 160, because a block that straddles the start of
    // the tone would hold only part of it and show a lower level.
    EXPECT_EQ(image_.At(10, row), 0);
    EXPECT_EQ(image_.At(150, row), 0);
    EXPECT_EQ(image_.At(170, row), 232);
    EXPECT_EQ(image_.At(319, row), 232);
}

TEST_F(Spectrogram, ShowsProgressAndRestoresTheText) {
    auto take = Take(TPcmFormat::Make(22050, 8, 1), SineSamples(20000, 512, {10}));
    TRecordingStatusLine status;
    status.SetText("Ready");
    ASSERT_EQ(ComputeSpectrogram(*take, 2, 1, &status, image_), TSpectrogramOutcome::Complete);
    // An assertion that stops the test, since the indexing below would run outside a shorter list.
    ASSERT_GE(status.drawn.size(), 4u);
    // Entry 1 and not 0, because one text was drawn before the progress began.
    EXPECT_EQ(status.drawn[1], "Calculating spectrogram - 0% done");
    EXPECT_NE(std::find(status.drawn.begin(), status.drawn.end(), "Calculating spectrogram - 50% done"),
              status.drawn.end());
    EXPECT_EQ(status.drawn[status.drawn.size() - 2], "Calculating spectrogram - 98% done");  // x = 158 of 160
    EXPECT_EQ(status.drawn.back(), "Ready");
    // Events must be dispatched while the computation runs, as that is how a halt request can
    // reach it.
    EXPECT_GT(TestContext().dispatches, 0);
}

TEST_F(Spectrogram, HaltBeforeTheFirstBlockCancels) {
    auto take = Take(TPcmFormat::Make(44100, 16, 1), SineSamples(20000, 512, {10}));
    TRecordingStatusLine status;
    status.SetText("Ready");
    TestContext().RequestHalt(take->TakeNumber());
    EXPECT_EQ(ComputeSpectrogram(*take, 1, 1, &status, image_), TSpectrogramOutcome::Cancelled);
    EXPECT_EQ(take->Store().OpenCount(), 0);
    // The halting side releases the activity and resets the texts.
    EXPECT_EQ(take->Activity(), kActivityReading);
    EXPECT_EQ(status.Text(), "Calculating spectrogram - 0% done");
    take->PopActivity();
}

TEST_F(Spectrogram, HaltDuringTheComputationStopsIt) {
    auto take = Take(TPcmFormat::Make(44100, 16, 1), SineSamples(30000, 512, {40}));
    // A halt after 100 dispatched events (two per column pair), like the
    // Escape question answered Yes while the computation pumps.
    int left = 100;
    const TScopedDispatch halting(TestContext(), [&] {
        if (--left == 0) TestContext().RequestHalt(take->TakeNumber());
    });
    const TSpectrogramOutcome outcome = ComputeSpectrogram(*take, 1, 1, nullptr, image_);
    ASSERT_EQ(outcome, TSpectrogramOutcome::Cancelled);
    const uint32_t row = image_.RowOf(0, 40);
    EXPECT_EQ(image_.At(99, row), 232);
    EXPECT_EQ(image_.At(100, row), 0);
    EXPECT_EQ(take->Store().OpenCount(), 0);
    take->PopActivity();
}

TEST_F(Spectrogram, StoreThatWillNotOpenGivesNoImage) {
    auto take = Take(TPcmFormat::Make(44100, 16, 1), SineSamples(20000, 512, {10}));
    // Deleting the file behind the take makes opening its store fail.
    std::filesystem::remove(take->Store().Path());
    TRecordingStatusLine status;
    status.SetText("Ready");
    EXPECT_EQ(ComputeSpectrogram(*take, 1, 1, &status, image_), TSpectrogramOutcome::NoImage);
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Cannot access disk."});
    // Unlike a cancelled run, a failed one has nobody else to clean up after it, so activity and
    // text must already be restored here.
    EXPECT_EQ(take->Activity(), kActivityIdle);
    EXPECT_EQ(status.Text(), "Ready");
}

TEST_F(Spectrogram, UnknownAccuracyGivesNoImage) {
    auto take = Take(TPcmFormat::Make(44100, 16, 1), SineSamples(20000, 512, {10}));
    EXPECT_EQ(ComputeSpectrogram(*take, 3, 1, nullptr, image_), TSpectrogramOutcome::NoImage);
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

}  // namespace
