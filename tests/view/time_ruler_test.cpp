/*
 * Checks how the time ruler picks its label spacing and what it draws. ChooseRulerInterval is
 * asked for the spacing on its own, while DrawTimeRuler paints into a TRecordingSink whose texts,
 * lines and fills are then compared. Tick height tells the marks apart: 13 pixels for a labelled
 * tick, 3 for a minor one, both standing on kBase. Views are given in sample frames, so a tick's x
 * is kLeft + frames into the view × kWidth / view length, rounded down.
 */
#include <gtest/gtest.h>

#include "view/time_ruler.h"
#include "recording_sink.h"

namespace {

constexpr int kLeft = 10, kBase = 45, kWidth = 600;

// A label is written 4 pixels right of its tick, so taking 4 off gives the tick's x.
std::vector<int> LabelXs(const TRecordingSink& sink) {
    std::vector<int> xs;
    for (const auto& t : sink.texts) xs.push_back(t.x - 4);
    return xs;
}

// Only vertical lines that end on kBase count, which keeps the three horizontal band lines out.
int CountTicks(const TRecordingSink& sink, int height) {
    int n = 0;
    for (const auto& l : sink.lines) n += l.x0 == l.x1 && l.y1 == kBase && l.y0 == kBase - height;
    return n;
}

TEST(TimeRuler, ExampleViewsLabelTheirInterval) {
    struct {
        uint32_t to;
        int fps;
        TRulerInterval interval;
        std::vector<std::string> labels;
        std::vector<int> xs;
    } cases[] = {
        {882000, 25, {441000, 10}, {"00:00:00:00", "00:00:10:00"}, {10, 310}},  // 20 s: every 10 s
        {44100, 25, {17640, 10}, {"00:00:00:00", "00:00:00:10", "00:00:00:20"}, {10, 250, 490}},  // 1 s
        {8820, 25, {1764, 5},  // 0.2 s: every SMPTE frame
         {"00:00:00:00", "00:00:00:01", "00:00:00:02", "00:00:00:03", "00:00:00:04"}, {10, 130, 250, 370, 490}},
    };
    for (const auto& c : cases) {
        const TRulerInterval got = ChooseRulerInterval(c.to, kWidth, 44100, c.fps);
        EXPECT_EQ(got.interval, c.interval.interval) << c.to;
        EXPECT_EQ(got.divisions, c.interval.divisions) << c.to;
        TRecordingSink sink;
        DrawTimeRuler(sink, 0, c.to, kLeft, kBase, kWidth, c.fps, 44100);
        EXPECT_EQ(sink.TextStrings(), c.labels) << c.to;
        EXPECT_EQ(LabelXs(sink), c.xs) << c.to;
        // One tall tick per label holds here because no label is cut off; in the first case 20 s
        // would fall on x 610, the right end itself, and gets neither.
        EXPECT_EQ(CountTicks(sink, 13), int(c.labels.size()));
        for (const auto& t : sink.texts) EXPECT_EQ(t.y, kBase - 16);
    }
}

TEST(TimeRuler, OneSecondLabelsWithNarrowFramesGetFiveDivisions) {
    // 5 s on 600 pixels: a second is 120 pixels apart, an SMPTE frame 4.8.
    const TRulerInterval got = ChooseRulerInterval(220500, kWidth, 44100, 25);
    EXPECT_EQ(got.interval, 44100u);
    // Five divisions put the minor ticks 24 pixels apart, each 8820 frames or five SMPTE frames.
    EXPECT_EQ(got.divisions, 5u);
}

TEST(TimeRuler, LabelRunningPastTheRightEndIsLeftOutButItsTickStays) {
    TRecordingSink sink;
    // Labels at 0, 17640 and 35280 frames; the last lies at x 582, 582 + 65 ≥ 610.
    DrawTimeRuler(sink, 0, 37000, kLeft, kBase, kWidth, 25, 44100);
    EXPECT_EQ(sink.TextStrings(), (std::vector<std::string>{"00:00:00:00", "00:00:00:10"}));
    EXPECT_EQ(CountTicks(sink, 13), 3);
}

TEST(TimeRuler, ViewStartingBetweenLabelsGetsMinorTicksBeforeTheFirst) {
    TRecordingSink sink;
    // 20 s from frame 100000: the first label (10 s) at x 241, minor ticks every 30 pixels.
    DrawTimeRuler(sink, 100000, 982000, kLeft, kBase, kWidth, 25, 44100);
    ASSERT_EQ(sink.TextStrings(), (std::vector<std::string>{"00:00:10:00", "00:00:20:00"}));
    std::vector<int> before;
    for (const auto& l : sink.lines)
        if (l.y0 == kBase - 3 && l.x0 < 241) before.push_back(l.x0);
    // The ticks are recorded from the label leftwards, 241 - 30 = 211 first; after 31 the next
    // would be 1, left of kLeft.
    EXPECT_EQ(before, (std::vector<int>{211, 181, 151, 121, 91, 61, 31}));
}

TEST(TimeRuler, WideWindowsChooseByTheTruePixelDistance) {
    // 20 minutes on 1920 pixels: a minute is 96 pixels apart (rate × width × 60 passes 32 bits).
    EXPECT_EQ(ChooseRulerInterval(20 * 60 * 44100, 1920, 44100, 25).interval, 60u * 44100);
    // Ten minutes out of four hours take 1920 × 600 / 14400 = 80 pixels.
    EXPECT_EQ(ChooseRulerInterval(4 * 3600 * 44100u, 1920, 44100, 25).interval, 600u * 44100);
}

TEST(TimeRuler, WithoutRateFrameRateOrViewOnlyTheBandIsDrawn) {
    // Each case zeroes one input: the view length, the SMPTE frame rate, then the sample rate.
    struct {
        uint32_t from, to;
        int fps;
        uint32_t rate;
    } cases[] = {{0, 0, 25, 44100}, {0, 44100, 0, 44100}, {0, 44100, 25, 0}};
    for (const auto& c : cases) {
        TRecordingSink sink;
        DrawTimeRuler(sink, c.from, c.to, kLeft, kBase, kWidth, c.fps, c.rate);
        EXPECT_EQ(sink.fills, 1);
        EXPECT_EQ(sink.lines, (std::vector<TRecordingSink::TLine>{
                                  {kLeft, kBase - 1, kLeft + kWidth, kBase - 1, TPen::Grey},
                                  {kLeft, kBase, kLeft + kWidth, kBase, TPen::Black},
                                  {kLeft, kBase + 1, kLeft + kWidth, kBase + 1, TPen::White}}));
        EXPECT_TRUE(sink.texts.empty());
    }
}

}  // namespace
