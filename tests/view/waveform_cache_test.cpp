#include <gtest/gtest.h>

#include "core/sample.h"
#include "view/waveform_cache.h"
#include "recording_sink.h"
#include "test_support.h"

namespace {

constexpr uint32_t kColumns = 8;
const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);
const TPcmFormat kMono16 = TPcmFormat::Make(44100, 16, 1);

// h 100: channel 0's baseline at 80, channel 1's at 190; one pixel per column.
constexpr TWaveArea kArea{10, 30, int(kColumns), 100, 10};

class WaveformTest : public ::testing::Test {
protected:
    // A take with a display cache of kColumns columns.
    std::unique_ptr<TSample> Take(const TPcmFormat& format, const std::vector<int16_t>& samples) {
        display_.Allocate(TestServices(), format.channels, int(kColumns));
        return MakeTake(dir_.Path(), format, samples);
    }

    TTempDir dir_;
    TWaveformDisplay display_;
};

TEST_F(WaveformTest, ConstantTakesDrawAtTheirLevelAroundEachBaseline) {
    struct {
        int16_t left, right;
        int leftTop, rightTop;  // each column covers top … top (one pixel)
        TPen pen;
    } cases[] = {
        {0, 0, 80, 190, TPen::Black},
        // Full scale reaches about h/2 from the baseline, inside the channel, in the clipping pen.
        {32767, -32768, 80 - 49, 190 + 49, TPen::Clip},
        {-32768, 32767, 80 + 49, 190 - 49, TPen::Clip},
    };
    for (const auto& c : cases) {
        std::vector<int16_t> samples;
        for (int f = 0; f < 500; ++f) samples.insert(samples.end(), {c.left, c.right});
        auto take = Take(kStereo16, samples);
        TRecordingSink sink;
        // 50 frames a column.
        EXPECT_FALSE(ComputeAndDrawWaveform(*take, display_, sink, 0, 400, 0, 400, kArea));
        // Each column gives one line per channel, left before right, hence the even and odd
        // indexes below.
        ASSERT_EQ(sink.lines.size(), 2 * kColumns);
        for (uint32_t k = 0; k < kColumns; ++k) {
            const int x = 10 + int(k);
            // The lower end of a line is exclusive, so top to top + 1 is one pixel. At full scale
            // 80 - 49 = 31 is still inside the channel, which starts at 30.
            EXPECT_EQ(sink.lines[2 * k], (TRecordingSink::TLine{x, c.leftTop, x, c.leftTop + 1, c.pen}));
            EXPECT_EQ(sink.lines[2 * k + 1], (TRecordingSink::TLine{x, c.rightTop, x, c.rightTop + 1, c.pen}));
        }
    }
}

TEST_F(WaveformTest, RepaintFromTheCacheDrawsTheComputedColumnsWithoutReading) {
    auto take = Take(kStereo16, RampSamples(900, 2));
    TRecordingSink computed, cached;
    // Set beforehand so that the check below shows a completed run clearing it.
    display_.redrawAll = true;
    ASSERT_FALSE(ComputeAndDrawWaveform(*take, display_, computed, 100, 800, 100, 900, kArea));
    EXPECT_FALSE(display_.redrawAll);
    EXPECT_FALSE(display_.computing);
    EXPECT_EQ(take->Activity(), kActivityIdle);
    EXPECT_EQ(take->Store().OpenCount(), 0);

    // The file is gone: only the cache can produce the columns.
    take->Store().SetPath(dir_ / "missing.tmp");
    DrawWaveformFromCache(*take, display_, cached, kArea);
    EXPECT_EQ(cached.lines, computed.lines);
}

TEST_F(WaveformTest, ShortViewIsDrawnFrameByFrameAndStaysStale) {
    const std::vector<int16_t> samples = {0, 6553, 13107, -6553, -32768, 32767, 100, 200, 300, 400};
    auto take = Take(kMono16, samples);
    TRecordingSink sink;
    TWaveArea area = kArea;
    area.width = 70;  // 10 pixels a frame over a view of 7 frames
    EXPECT_TRUE(ComputeAndDrawWaveform(*take, display_, sink, 2, 7, 2, 9, area));
    // Seven frames give eight lines. The first starts and ends at frame 2 and has no length; the
    // last leads to frame 9, one past the view, at x 80, so the curve reaches the right edge.
    ASSERT_EQ(sink.lines.size(), 8u);
    int px = 10, py = area.SampleY(0, samples[2]);
    for (uint32_t i = 0; i < 8; ++i) {
        const int x = 10 + 10 * int(i), y = area.SampleY(0, samples[2 + i]);
        // Lines to and from the full-scale frames 4 and 5 are drawn in the clipping pen.
        const TPen pen = i >= 2 && i <= 4 ? TPen::Clip : TPen::Black;
        EXPECT_EQ(sink.lines[i], (TRecordingSink::TLine{px, py, x, y, pen})) << i;
        px = x;
        py = y;
    }
    EXPECT_EQ(take->Store().OpenCount(), 0);
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

TEST_F(WaveformTest, EveryColumnHoldsExactlyTheExtremesOfItsFrames) {
    // Views from a few frames a column to many level-1 blocks a column,
    // starting and ending inside blocks.
    struct {
        // 8 frames make one frame a column, still drawn by columns. 1999 frames do not divide
        // evenly: column 0 holds 249 of them and column 1 holds 250.
        uint32_t from, length;
    } views[] = {{3, kColumns}, {1000, 1999}, {255, 70000}, {70001, 65536 * 2 + 7}, {0, 300000}};
    for (const TPcmFormat& format : {kStereo16, kMono16, TPcmFormat::Make(22050, 8, 1), TPcmFormat::Make(22050, 8, 2)}) {
        const std::vector<int16_t> samples = NoiseSamples(300000, format.channels, 7);
        auto take = Take(format, samples);
        const std::vector<int16_t> stored = TakeSamples(*take);  // as the take's encoding keeps them
        for (const auto& v : views) {
            TRecordingSink sink;
            ASSERT_FALSE(ComputeAndDrawWaveform(*take, display_, sink, v.from, v.length, v.from, v.from + v.length, kArea));
            for (uint32_t k = 0; k < kColumns; ++k) {
                // Rounding both bounds down the same way makes one column's end the next one's
                // start, so no frame is missed or counted twice.
                const uint32_t first = v.from + uint32_t(uint64_t(v.length) * k / kColumns);
                const uint32_t end = v.from + uint32_t(uint64_t(v.length) * (k + 1) / kColumns);
                const TFrameExtremes column = display_.Column(k, format.channels);
                for (int c = 0; c < format.channels; ++c) {
                    // These start values are sure to be replaced: no view is shorter than
                    // kColumns, so each column has at least one frame.
                    int16_t lo = 32767, hi = -32768;
                    for (uint32_t f = first; f < end; ++f) {
                        lo = std::min(lo, stored[size_t(f) * format.channels + c]);
                        hi = std::max(hi, stored[size_t(f) * format.channels + c]);
                    }
                    EXPECT_EQ(column.min[c], lo) << format.Describe() << " view " << v.from << " column " << k;
                    EXPECT_EQ(column.max[c], hi) << format.Describe() << " view " << v.from << " column " << k;
                }
            }
        }
    }
}

TEST_F(WaveformTest, ColumnsThatDoNotMeetAreJoinedToTheirLeftNeighbour) {
    // 10 frames a column: 20000, then -20000, then 0, then a lone 30000 frame.
    std::vector<int16_t> samples(80, 0);
    std::fill(samples.begin(), samples.begin() + 10, 20000);
    std::fill(samples.begin() + 10, samples.begin() + 20, -20000);
    samples[35] = 30000;
    auto take = Take(kMono16, samples);
    TRecordingSink sink;
    EXPECT_FALSE(ComputeAndDrawWaveform(*take, display_, sink, 0, 80, 0, 80, kArea));
    ASSERT_EQ(sink.lines.size(), kColumns);
    auto span = [&](uint32_t k) { return std::pair{sink.lines[k].y0, sink.lines[k].y1}; };
    const int y20000 = kArea.SampleY(0, 20000), yMinus20000 = kArea.SampleY(0, -20000), y0 = kArea.SampleY(0, 0);
    EXPECT_EQ(span(0), (std::pair{y20000, y20000 + 1}));
    EXPECT_EQ(span(1), (std::pair{y20000, yMinus20000 + 1}));  // reaches up to column 0
    EXPECT_EQ(span(2), (std::pair{y0, yMinus20000 + 1}));       // and down to column 1
    // Column 3 spans 0 to 30000, so it already meets column 2 at 0 and is not stretched.
    EXPECT_EQ(span(3), (std::pair{kArea.SampleY(0, 30000), y0 + 1}));
    EXPECT_EQ(span(4), (std::pair{y0, y0 + 1}));  // meets column 3 at 0
    // The cache keeps each column's own extremes.
    EXPECT_EQ(display_.Column(2, 1).min[0], 0);
    EXPECT_EQ(display_.Column(2, 1).max[0], 0);
}

// Ways to break off a computation: the give-way callback returns true, the display's abortRequest
// is set, or a halt is requested for the take's number.
enum class TInterruption { Repaint, Abort, Halt };

class WaveformAbandonTest : public WaveformTest, public ::testing::WithParamInterface<TInterruption> {};

TEST_P(WaveformAbandonTest, AbandonsAfterTheGiveWayAndAsksForTheWholeView) {
    auto take = Take(kStereo16, RampSamples(800, 2));
    TRecordingSink sink;
    int calls = 0;
    bool busyWhileComputing = true;
    sink.onGiveWay = [&] {
        busyWhileComputing = busyWhileComputing && display_.computing && take->Activity() == kActivityReading;
        if (++calls != 3) return false;
        switch (GetParam()) {
        case TInterruption::Repaint: return true;
        case TInterruption::Abort: display_.abortRequest = true; return false;
        case TInterruption::Halt: TestContext().RequestHalt(take->TakeNumber()); return false;
        }
        return false;
    };
    EXPECT_TRUE(ComputeAndDrawWaveform(*take, display_, sink, 0, 800, 0, 800, kArea));
    EXPECT_TRUE(busyWhileComputing);
    // The halt is noticed at the next give-way.
    EXPECT_EQ(sink.lines.size(), GetParam() == TInterruption::Halt ? 4u : 3u);
    EXPECT_TRUE(display_.redrawAll);
    EXPECT_FALSE(display_.computing);
    EXPECT_FALSE(display_.abortRequest);
    EXPECT_EQ(take->Store().OpenCount(), 0);
    EXPECT_EQ(TestContext().HaltRequest(), 0);
    if (GetParam() == TInterruption::Repaint) {
        EXPECT_EQ(sink.invalidated, (std::vector<std::vector<int>>{{10, 30, 10 + int(kColumns), 30 + 210}}));
    } else {
        EXPECT_TRUE(sink.invalidated.empty());
    }
    // The halting command pops the activity itself.
    EXPECT_EQ(take->Activity(), GetParam() == TInterruption::Halt ? kActivityReading : kActivityIdle);
}

INSTANTIATE_TEST_SUITE_P(Interruptions, WaveformAbandonTest,
                         ::testing::Values(TInterruption::Repaint, TInterruption::Abort, TInterruption::Halt));

TEST_F(WaveformTest, WithoutADisplayCacheNothingIsDrawnAndTheViewStaysStale) {
    auto take = Take(kMono16, RampSamples(100, 1));
    display_.Allocate(TestServices(), 1, 0);
    TRecordingSink sink;
    EXPECT_TRUE(ComputeAndDrawWaveform(*take, display_, sink, 0, 100, 0, 100, kArea));
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(take->Store().OpenCount(), 0);
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

}  // namespace
