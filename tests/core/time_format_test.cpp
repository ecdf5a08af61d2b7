#include <gtest/gtest.h>

#include "core/sample.h"
#include "core/time_format.h"

namespace {

TEST(TimeFormat, ClockAndSmpteTextsOfFramePositions) {
    struct TCase {
        uint64_t frame;
        uint32_t rate;
        TTimeFormat format;
        const char* text;
    };
    const TCase cases[] = {
        {0, 44100, TTimeFormat::Clock(), "0:00:00.000"},
        {44100 * 65 + 22050, 44100, TTimeFormat::Clock(), "0:01:05.500"},
        {44099, 44100, TTimeFormat::Clock(), "0:00:00.999"},  // truncated, never rounded up to the next second
        {uint64_t(4) * 3600 * 48000 + 48, 48000, TTimeFormat::Clock(), "4:00:00.001"},
        {uint64_t(12) * 3600 * 8000, 8000, TTimeFormat::Clock(), "12:00:00.000"},
        {UINT32_MAX, 192000, TTimeFormat::Clock(), "6:12:49.621"},
        {44100 + 44100 * 24 / 25, 44100, TTimeFormat::Smpte(25), "00:00:01:24"},
        {22050, 44100, TTimeFormat::Smpte(100), "00:00:00:50"},
        {5, 0, TTimeFormat::Clock(), "0:00:05.000"},  // rate 0 counts as 1
    };
    for (const TCase& c : cases) EXPECT_EQ(c.format.Text(c.frame, c.rate), c.text) << c.frame << " at " << c.rate;
    EXPECT_EQ(TTimeFormat::Clock().RangeText(0, 22050, 22050), "0:00:00.000 - 0:00:01.000");
}

// SMPTE texts stay those the take has always given.
TEST(TimeFormat, SmpteAgreesWithTheTakesOwnText) {
    for (const int fps : {24, 25, 30, 100})
        for (const uint32_t frame : {0u, 1u, 1763u, 44099u, 44100u * 3599 + 44099u, 44100u * 7200 + 17})
            EXPECT_EQ(TTimeFormat::Smpte(fps).Text(frame, 44100), TSample::FormatSmpte(frame, 44100, fps))
                << frame << " at " << fps;
}

}  // namespace
