/*
 * Checks play times built from frame positions or milliseconds, mostly through their text of
 * hours, minutes, seconds and hundredths. The cases sit where the arithmetic is delicate: products
 * beyond 32 bits, negative input and the wrap at 100 hours. Results below zero are held at zero,
 * and fractions are cut to hundredths, not rounded.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "playlist/play_time.h"

namespace {

struct TFrameTimeCase {
    uint32_t frame;
    uint32_t rate;
    const char* text;
};

void PrintTo(const TFrameTimeCase& c, std::ostream* os) { *os << c.frame << " at " << c.rate << " Hz"; }

class FrameTime : public ::testing::TestWithParam<TFrameTimeCase> {};

// A position is frame / rate seconds, cut down: 44099 at 44100 Hz is 0.99998 s and shows 99
// hundredths, not a full second.
TEST_P(FrameTime, ShowsTheFramePositionAsHundredths) {
    EXPECT_EQ(TPlayTime::OfFrame(GetParam().frame, GetParam().rate).Text(), GetParam().text);
}

// UINT32_MAX at 44100 Hz is 97391.5486 s: 27 hours, 3 minutes and 11 seconds with 54 hundredths
// left, where rounding would give 55.
INSTANTIATE_TEST_SUITE_P(Positions, FrameTime,
                         ::testing::Values(TFrameTimeCase{44100, 44100, "00:00:01:00"},
                                           TFrameTimeCase{22050, 44100, "00:00:00:50"},
                                           TFrameTimeCase{44099, 44100, "00:00:00:99"},
                                           // frame × 1000 no longer fits 32 bits past 97 s
                                           TFrameTimeCase{4410000, 44100, "00:01:40:00"},
                                           TFrameTimeCase{UINT32_MAX, 44100, "27:03:11:54"},
                                           TFrameTimeCase{11025 * 3600, 11025, "01:00:00:00"}),
                         [](const auto& info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // so the name joins both numbers, as in Frame44100At44100.
                             return "Frame" + std::to_string(info.param.frame) + "At" + std::to_string(info.param.rate);
                         });

TEST(PlayTime, MillisecondsOfTheFields) {
    // 1 h, 2 min, 3 s and 4 hundredths are 3600000 + 120000 + 3000 + 40 ms.
    const TPlayTime time{100, 1, 2, 3, 4};
    EXPECT_EQ(time.Milliseconds(), 3723040);
    EXPECT_EQ(TPlayTime::FromMilliseconds(3723040), time);
    EXPECT_EQ(time.Text(), "01:02:03:04");
}

TEST(PlayTime, NegativeMillisecondsGiveZero) {
    EXPECT_EQ(TPlayTime::FromMilliseconds(-1), TPlayTime{});
    EXPECT_EQ(TPlayTime::FromMilliseconds(-1).Text(), "00:00:00:00");
}

TEST(PlayTime, HoursWrapAtOneHundred) {
    // The 100 hours drop out completely and only the extra second remains.
    EXPECT_EQ(TPlayTime::FromMilliseconds(100LL * 3600000 + 1000).Text(), "00:00:01:00");
}

TEST(PlayTime, FractionsStayRightBeyondSixHours) {
    // 25200500 × 100 does not fit 32 bits.
    EXPECT_EQ(TPlayTime::FromMilliseconds(25200500).Text(), "07:00:00:50");
}

TEST(PlayTime, SumDifferenceAndMultiple) {
    const TPlayTime second = TPlayTime::FromMilliseconds(1000);
    const TPlayTime half = TPlayTime::FromMilliseconds(500);
    EXPECT_EQ((second + half).Text(), "00:00:01:50");
    EXPECT_EQ((second - half).Text(), "00:00:00:50");
    // 500 - 1000 would be negative and becomes zero, as with FromMilliseconds.
    EXPECT_EQ((half - second), TPlayTime{});
    EXPECT_EQ((3 * second).Text(), "00:00:03:00");
    EXPECT_EQ((0 * second), TPlayTime{});
}

TEST(PlayTime, LargeMultipleDoesNotOverflow) {
    // 999 × 359999990 ms is far beyond 32 bits; the text wraps at 100 hours.
    const TPlayTime longest = TPlayTime::FromMilliseconds(359999990);
    EXPECT_EQ(longest.Text(), "99:59:59:99");
    // The time is 10 ms short of 100 hours, so 999 of them fall 9990 ms short of a multiple of 100
    // hours. After the wrap that leaves 99:59:50:01.
    EXPECT_EQ((999 * longest).Text(), "99:59:50:01");
}

}  // namespace
