#include <gtest/gtest.h>

#include "view/time_ruler.h"
#include "recording_sink.h"

namespace {

constexpr int kLeft = 10, kBase = 45, kWidth = 600;
const TTimeFormat kSmpte25 = TTimeFormat::Smpte(25);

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

// A surface whose font is wider than the classic 5 pixels a character.
class TWideFontSink : public TRecordingSink {
public:
    explicit TWideFontSink(int perCharacter) : perCharacter_(perCharacter) {}
    int TextWidth(const std::string& text) override { return perCharacter_ * int(text.size()); }

private:
    int perCharacter_;
};

TEST(TimeRuler, ExampleViewsLabelTheirInterval) {
    struct {
        uint32_t to;
        TTimeFormat format;
        TRulerInterval interval;
        std::vector<std::string> labels;
        std::vector<int> xs;
        uint32_t rate = 44100;
    } cases[] = {
        {882000, kSmpte25, {250, 10}, {"00:00:00:00", "00:00:10:00"}, {10, 310}},  // 20 s: every 10 s
        {44100, kSmpte25, {10, 10}, {"00:00:00:00", "00:00:00:10", "00:00:00:20"}, {10, 250, 490}},  // 1 s
        {8820, kSmpte25, {1, 5},  // 0.2 s: every SMPTE frame
         {"00:00:00:00", "00:00:00:01", "00:00:00:02", "00:00:00:03", "00:00:00:04"}, {10, 130, 250, 370, 490}},
        {882000, TTimeFormat::Clock(), {10000, 10}, {"0:00:00.000", "0:00:10.000"}, {10, 310}},
        {2205, TTimeFormat::Clock(), {10, 10},  // 50 ms: every 10 ms
         {"0:00:00.000", "0:00:00.010", "0:00:00.020", "0:00:00.030", "0:00:00.040"}, {10, 130, 250, 370, 490}},
        {22050 * 3, TTimeFormat::Clock(), {1000, 10},  // 3 s at 22050 Hz
         {"0:00:00.000", "0:00:01.000", "0:00:02.000"}, {10, 210, 410}, 22050},
    };
    for (const auto& c : cases) {
        const TRulerInterval got = ChooseRulerInterval(c.to, kWidth, c.rate, c.format, 55);
        EXPECT_EQ(got, c.interval) << c.to;
        TRecordingSink sink;
        DrawTimeRuler(sink, 0, c.to, kLeft, kBase, kWidth, c.format, c.rate);
        EXPECT_EQ(sink.TextStrings(), c.labels) << c.to;
        EXPECT_EQ(LabelXs(sink), c.xs) << c.to;
        EXPECT_EQ(CountTicks(sink, 13), int(c.labels.size()));
        for (const auto& t : sink.texts) EXPECT_EQ(t.y, kBase - 16);
    }
}

TEST(TimeRuler, OneSecondLabelsWithNarrowFramesGetFiveDivisions) {
    // 5 s on 600 pixels: a second is 120 pixels apart, an SMPTE frame 4.8.
    EXPECT_EQ(ChooseRulerInterval(220500, kWidth, 44100, kSmpte25, 55), (TRulerInterval{25, 5}));
}

TEST(TimeRuler, LabelRunningPastTheRightEndIsLeftOutButItsTickStays) {
    TRecordingSink sink;
    // Labels at 0, 17640 and 35280 frames; the last lies at x 582, too near the end for its text.
    DrawTimeRuler(sink, 0, 37000, kLeft, kBase, kWidth, kSmpte25, 44100);
    EXPECT_EQ(sink.TextStrings(), (std::vector<std::string>{"00:00:00:00", "00:00:00:10"}));
    EXPECT_EQ(CountTicks(sink, 13), 3);
}

TEST(TimeRuler, ViewStartingBetweenLabelsGetsMinorTicksBeforeTheFirst) {
    TRecordingSink sink;
    // 20 s from frame 100000: the first label (10 s) at x 241, minor ticks every 30 pixels.
    DrawTimeRuler(sink, 100000, 982000, kLeft, kBase, kWidth, kSmpte25, 44100);
    ASSERT_EQ(sink.TextStrings(), (std::vector<std::string>{"00:00:10:00", "00:00:20:00"}));
    std::vector<int> before;
    for (const auto& l : sink.lines)
        if (l.y0 == kBase - 3 && l.x0 < 241) before.push_back(l.x0);
    EXPECT_EQ(before, (std::vector<int>{211, 181, 151, 121, 91, 61, 31}));
}

TEST(TimeRuler, WideWindowsChooseByTheTruePixelDistance) {
    // 20 minutes on 1920 pixels: a minute is 96 pixels apart (rate × width × 60 passes 32 bits).
    EXPECT_EQ(ChooseRulerInterval(20 * 60 * 44100, 1920, 44100, kSmpte25, 55).units, 60u * 25);
    EXPECT_EQ(ChooseRulerInterval(4 * 3600 * 44100u, 1920, 44100, kSmpte25, 55).units, 600u * 25);
}

// Whatever the view, the width and the font, no label touches the next one
// or runs past the ruler's end.
TEST(TimeRuler, LabelsNeverTouch) {
    struct TView {
        uint32_t from, to, rate;
        int width;
    };
    const TView views[] = {
        {0, 12 * 44100, 44100, 300},                // a 12 s take after one Delete, a narrow window
        {0, 12 * 44100, 44100, 1200},
        {0, 4 * 3600 * 48000u, 48000, 600},       // the four-hour take at View All
        {0, 4 * 3600 * 48000u, 48000, 1900},
        {1000, 1016, 44100, 600},                 // the shortest zoom
        {0, 8000, 8000, 137},
        {12345678, 12345678 + 30 * 22050, 22050, 800},
    };
    for (const TTimeFormat format : {kSmpte25, TTimeFormat::Smpte(100), TTimeFormat::Clock()})
        for (const int perCharacter : {5, 7, 11})
            for (const TView& v : views) {
                TWideFontSink sink(perCharacter);
                DrawTimeRuler(sink, v.from, v.to, kLeft, kBase, v.width, format, v.rate);
                SCOPED_TRACE(std::to_string(v.to) + " on " + std::to_string(v.width) + ", " +
                             std::to_string(perCharacter) + " px");
                for (size_t i = 0; i < sink.texts.size(); ++i) {
                    const int end = sink.texts[i].x + sink.TextWidth(sink.texts[i].text);
                    EXPECT_LE(end, kLeft + v.width);
                    if (i + 1 < sink.texts.size()) EXPECT_LT(end, sink.texts[i + 1].x) << sink.texts[i].text;
                }
            }
}

TEST(TimeRuler, WithoutRateOrViewOnlyTheBandIsDrawn) {
    struct {
        uint32_t from, to;
        uint32_t rate;
    } cases[] = {{0, 0, 44100}, {0, 44100, 0}};
    for (const auto& c : cases) {
        TRecordingSink sink;
        DrawTimeRuler(sink, c.from, c.to, kLeft, kBase, kWidth, kSmpte25, c.rate);
        EXPECT_EQ(sink.fills, 1);
        EXPECT_EQ(sink.lines, (std::vector<TRecordingSink::TLine>{
                                  {kLeft, kBase - 1, kLeft + kWidth, kBase - 1, TPen::Grey},
                                  {kLeft, kBase, kLeft + kWidth, kBase, TPen::Black},
                                  {kLeft, kBase + 1, kLeft + kWidth, kBase + 1, TPen::White}}));
        EXPECT_TRUE(sink.texts.empty());
    }
}

}  // namespace
