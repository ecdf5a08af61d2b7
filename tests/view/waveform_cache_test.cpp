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
        display_.Allocate(format.channels, int(kColumns));
        return MakeTake(dir_.Path(), format, samples);
    }

    TTempDir dir_;
    TWaveformDisplay display_;
};

TEST(WaveformMode, ChosenByFramesPerColumn) {
    struct {
        uint32_t viewLength;
        TWaveformMode mode;
    } cases[] = {
        {kColumns - 1, TWaveformMode::Direct},
        {kColumns, TWaveformMode::Probing},
        {1200 * kColumns + kColumns - 1, TWaveformMode::Probing},
        {1201 * kColumns, TWaveformMode::Sampled},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseWaveformMode(c.viewLength, kColumns), c.mode) << c.viewLength;
}

TEST_F(WaveformTest, ConstantTakesDrawAtTheirLevelAroundEachBaseline) {
    struct {
        int16_t left, right;
        int leftTop, rightTop;  // each column covers top … top (one pixel)
    } cases[] = {
        {0, 0, 80, 190},
        {32767, -32768, 80 - 49, 190 + 50},  // full scale reaches about h/2 from the baseline
        {-32768, 32767, 80 + 50, 190 - 49},
    };
    for (const auto& c : cases) {
        std::vector<int16_t> samples;
        for (int f = 0; f < 500; ++f) samples.insert(samples.end(), {c.left, c.right});
        auto take = Take(kStereo16, samples);
        TRecordingSink sink;
        // 50 frames a column, inside a longer take so that every probe reads data.
        EXPECT_FALSE(ComputeAndDrawWaveform(*take, display_, sink, 0, 400, 0, 400, kArea));
        ASSERT_EQ(sink.lines.size(), 2 * kColumns);
        for (uint32_t k = 0; k < kColumns; ++k) {
            const int x = 10 + int(k);
            EXPECT_EQ(sink.lines[2 * k], (TRecordingSink::TLine{x, c.leftTop, x, c.leftTop + 1, TPen::Black}));
            EXPECT_EQ(sink.lines[2 * k + 1], (TRecordingSink::TLine{x, c.rightTop, x, c.rightTop + 1, TPen::Black}));
        }
    }
}

TEST_F(WaveformTest, RepaintFromTheCacheDrawsTheComputedColumnsWithoutReading) {
    auto take = Take(kStereo16, RampSamples(900, 2));
    TRecordingSink computed, cached;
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
    ASSERT_EQ(sink.lines.size(), 8u);
    int px = 10, py = area.SampleY(0, samples[2]);
    for (uint32_t i = 0; i < 8; ++i) {
        const int x = 10 + 10 * int(i), y = area.SampleY(0, samples[2 + i]);
        EXPECT_EQ(sink.lines[i], (TRecordingSink::TLine{px, py, x, y, TPen::Black})) << i;
        px = x;
        py = y;
    }
    EXPECT_EQ(take->Store().OpenCount(), 0);
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

TEST_F(WaveformTest, SampledColumnsScanTheirFirstHundredFramesAndLinkToTheirNeighbour) {
    constexpr uint32_t fpp = 1201;
    std::vector<int16_t> samples(fpp * kColumns, 0);
    std::fill(samples.begin(), samples.begin() + fpp, 20000);
    std::fill(samples.begin() + fpp, samples.begin() + 2 * fpp, -20000);
    samples[3 * fpp + 99] = 30000;   // last frame of column 3's block
    samples[5 * fpp + 100] = 30000;  // just after column 5's block
    auto take = Take(kMono16, samples);
    TRecordingSink sink;
    EXPECT_FALSE(ComputeAndDrawWaveform(*take, display_, sink, 0, fpp * kColumns, 0, fpp * kColumns, kArea));
    ASSERT_EQ(sink.lines.size(), kColumns);
    auto span = [&](uint32_t k) { return std::pair{sink.lines[k].y0, sink.lines[k].y1}; };
    const int y20000 = kArea.SampleY(0, 20000), yMinus20000 = kArea.SampleY(0, -20000), y0 = kArea.SampleY(0, 0);
    EXPECT_EQ(span(0), (std::pair{y20000, y20000 + 1}));
    EXPECT_EQ(span(1), (std::pair{y20000, yMinus20000 + 1}));  // reaches up to column 0
    EXPECT_EQ(span(2), (std::pair{y0, y0 + 1}));  // meets column 1 at 0
    EXPECT_EQ(span(3), (std::pair{kArea.SampleY(0, 30000), y0 + 1}));
    EXPECT_EQ(span(5), (std::pair{y0, y0 + 1}));
}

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
        case TInterruption::Halt: Context().RequestHalt(take->TakeNumber()); return false;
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
    EXPECT_EQ(Context().HaltRequest(), 0);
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
    display_.Allocate(1, 0);
    TRecordingSink sink;
    EXPECT_TRUE(ComputeAndDrawWaveform(*take, display_, sink, 0, 100, 0, 100, kArea));
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(take->Store().OpenCount(), 0);
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

}  // namespace
