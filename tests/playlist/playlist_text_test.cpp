#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pcm_format.h"
#include "playlist/playlist.h"
#include "playlist/playlist_text.h"
#include "test_support.h"

namespace {

const std::string kGap(10, ' ');

TEST(PlayListText, ElementCountUsesTheSingularForOne) {
    EXPECT_EQ(ElementCountText(0), "Playlist contains 0 elements");
    EXPECT_EQ(ElementCountText(1), "Playlist contains 1 element");
    EXPECT_EQ(ElementCountText(2), "Playlist contains 2 elements");
}

TEST(PlayListText, LinesOfEveryKindWithTheRunningTotal) {
    TTempDir dir;
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 1);
    TSample take(TestServices(), &format, 1, dir.Path(), false, false);
    TPlayList list;
    auto looped = std::make_unique<TSegment>(nullptr, &take, 0, 44100);
    looped->SetLoops(12);
    looped->SetComment("twelve times");
    list.InsertAt(std::move(looped), 0);
    list.InsertAt(std::make_unique<TPause>(nullptr, 1500), 1);
    list.InsertAt(std::make_unique<TKeyWait>(), 2);
    list.InsertAt(std::make_unique<TSegment>(nullptr, &take, 22050, 44100), 3);

    const std::vector<std::string> expected = {
        // The Duration column is one pass; Total includes all twelve.
        "00:00:00:00" + kGap + "00:00:01:00" + kGap + "00:00:01:00" + kGap + "00:00:12:00" + kGap + "012" + kGap +
            "twelve times",
        "Pause for 1500 ms",
        "Wait for keypress",
        "00:00:00:50" + kGap + "00:00:01:00" + kGap + "00:00:00:50" + kGap + "00:00:14:00" + kGap + "001" + kGap,
    };
    EXPECT_EQ(PlayListLines(list), expected);

    // The window's columns in the desktop's time format.
    struct TCase {
        TTimeFormat format;
        std::vector<std::string> first, last;
        const char* heading;
    };
    for (const TCase& c : {
             TCase{TTimeFormat::Clock(),
                   {"0:00:00.000", "0:00:01.000", "0:00:01.000", "0:00:12.000", "012", "twelve times"},
                   {"0:00:00.500", "0:00:01.000", "0:00:00.500", "0:00:14.000", "001", ""},
                   "From"},
             TCase{TTimeFormat::Smpte(25),
                   {"00:00:00:00", "00:00:01:00", "00:00:01:00", "00:00:12:00", "012", "twelve times"},
                   {"00:00:00:12", "00:00:01:00", "00:00:00:12", "00:00:14:00", "001", ""},
                   "From (SMPTE)"},
         }) {
        const auto rows = PlayListFields(list, c.format);
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0], c.first);
        EXPECT_EQ(rows[1], std::vector<std::string>{"Pause for 1500 ms"});
        EXPECT_EQ(rows[3], c.last);
        EXPECT_EQ(PlayListHeadings(c.format)[0], c.heading);
    }
}

TEST(PlayListText, LineShowsLoopsAndDelaysAsStored) {
    TSegment segment(nullptr, nullptr, 0, 0);
    // Loop counts are padded to three digits, as in 012, but a longer one is not cut.
    segment.SetLoops(1000);
    EXPECT_EQ(ElementLine(segment, {}), "00:00:00:00" + kGap + "00:00:00:00" + kGap + "00:00:00:00" + kGap +
                                            "00:00:00:00" + kGap + "1000" + kGap);
    EXPECT_EQ(ElementLine(TPause(nullptr, 70000), {}), "Pause for 70000 ms");
}

}  // namespace
