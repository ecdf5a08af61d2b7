/*
 * Draws value axes into a recording sink and compares the recorded lines and texts with exact
 * pixel positions. The sink keeps drawing order, which the tests use to pick out the second tick
 * or the last text. Vertical axes are given the y of their lower end and grow upwards, while
 * horizontal ones grow to the right from their x.
 */
#include <gtest/gtest.h>

#include "view/axis_scale.h"
#include "recording_sink.h"

namespace {

// Each tick is a black line with a white one beside it, so keeping only black counts a tick once.
// The start point gives its place along the axis.
std::vector<int> BlackTickPositions(const TRecordingSink& sink, bool horizontal) {
    std::vector<int> at;
    for (const auto& l : sink.lines)
        if (l.pen == TPen::Black) at.push_back(horizontal ? l.x0 : l.y0);
    return at;
}

// The end value is included when the steps reach it exactly.
std::vector<std::string> Labels(int32_t from, int32_t to, int32_t step) {
    std::vector<std::string> labels;
    for (int32_t v = from; v <= to; v += step) labels.push_back(std::to_string(v));
    return labels;
}

TEST(AxisScale, TwentyThousandOnFourHundredPixels) {
    struct {
        bool horizontal;
        int32_t step;
        int pixels;  // between two labelled ticks
    } cases[] = {{false, 1000, 20}, {true, 5000, 100}};
    // At 50 units a pixel, a step of 1000 is 20 pixels and gives 21 ticks, and a step of 5000 is
    // 100 pixels and gives 5.
    for (const auto& c : cases) {
        TAxisScale axis(20000, 0, c.horizontal, "Frequency", false);
        TRecordingSink sink;
        axis.Draw(sink, 50, 450, 400);
        EXPECT_EQ(axis.Step(), c.step);
        EXPECT_EQ(sink.TextStrings(), Labels(0, 20000, c.step));
        const std::vector<int> ticks = BlackTickPositions(sink, c.horizontal);
        ASSERT_EQ(ticks.size(), size_t(20000 / c.step + 1));
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_EQ(ticks[i], c.horizontal ? 50 + int(i) * c.pixels : 450 - int(i) * c.pixels);
    }
}

TEST(AxisScale, LabelsAndTicksSitBesideTheAxis) {
    TAxisScale vertical(20000, 0, false, "", false);
    TRecordingSink v;
    vertical.Draw(v, 50, 450, 400);
    EXPECT_EQ(v.texts[1], (TRecordingSink::TText{44, 450 - 20 - 7, "1000", TTextAlign::RightTop, false}));
    EXPECT_EQ(v.lines[2], (TRecordingSink::TLine{50, 430, 44, 430, TPen::Black}));
    EXPECT_EQ(v.lines[3], (TRecordingSink::TLine{50, 431, 44, 431, TPen::White}));

    TAxisScale horizontal(20000, 0, true, "", false);
    TRecordingSink h;
    horizontal.Draw(h, 50, 450, 400);
    EXPECT_EQ(h.texts[1], (TRecordingSink::TText{150, 456, "5000", TTextAlign::CentreTop, false}));
    EXPECT_EQ(h.lines[2], (TRecordingSink::TLine{150, 450, 150, 456, TPen::Black}));
    EXPECT_EQ(h.lines[3], (TRecordingSink::TLine{151, 450, 151, 456, TPen::White}));
}

TEST(AxisScale, DescendingLevelAxisRunsFromMinusRangeUpToZero) {
    TAxisScale axis(90, 0, false, "dB", true);
    TRecordingSink sink;
    axis.Draw(sink, 40, 200, 180);  // 2 pixels per dB: a label every 10 dB
    EXPECT_EQ(sink.TextStrings(),
              (std::vector<std::string>{"0", "-10", "-20", "-30", "-40", "-50", "-60", "-70", "-80", "-90"}));
    // The first label, 0, belongs to the upper end and −90 to the lower, each 7 pixels above its
    // tick.
    EXPECT_EQ(sink.texts.front().y, 200 - 180 - 7);
    EXPECT_EQ(sink.texts.back().y, 200 - 7);
}

TEST(AxisScale, LabelRoomFollowsTheLargestLabel) {
    // The vertical widths fit 20 pixels plus 6 for each character, the minus sign included: 20 +
    // 5·6 = 50 for 20000 and 20 + 3·6 = 38 for −90.
    EXPECT_EQ(TAxisScale(20000, 0, true, "", false).LabelRoom(), 28);
    EXPECT_EQ(TAxisScale(20000, 0, false, "", false).LabelRoom(), 50);
    EXPECT_EQ(TAxisScale(90, 0, false, "", true).LabelRoom(), 38);
}

// With 20 pixels to a unit there is space for finer labels, yet the step stays at 1.
TEST(AxisScale, RangeBelowTenStillStepsByWholeUnits) {
    TAxisScale axis(5, 0, false, "", false);
    TRecordingSink sink;
    axis.Draw(sink, 40, 200, 100);
    EXPECT_EQ(axis.Step(), 1);
    EXPECT_EQ(sink.TextStrings(), Labels(0, 5, 1));
}

TEST(AxisScale, CaptionIsCentredAlongTheAxisDrawnLast) {
    TAxisScale horizontal(20000, 0, true, "Frequency", false);
    TRecordingSink h;
    horizontal.Draw(h, 50, 450, 400);
    // DrawCaption gets only the start and length along the axis. The position across it comes from
    // the preceding Draw, so Draw has to run first.
    horizontal.DrawCaption(h, 50, 400);
    EXPECT_EQ(h.texts.back(), (TRecordingSink::TText{250, 471, "Frequency", TTextAlign::CentreTop, false}));

    TAxisScale vertical(20000, 0, false, "Level", false);
    TRecordingSink v;
    vertical.Draw(v, 60, 450, 400);
    vertical.DrawCaption(v, 50, 400);
    // The x is the axis at 60, less the label room of 50 for 20000, less 7 more, which is 3. The
    // centre is 50 + 400 / 2 = 250.
    EXPECT_EQ(v.texts.back(), (TRecordingSink::TText{60 - 50 - 7, 250, "Level", TTextAlign::CentreTop, true}));
}

}  // namespace
