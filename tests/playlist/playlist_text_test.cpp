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
}

TEST(PlayListText, LineShowsLoopsAndDelaysAsStored) {
    TSegment segment(nullptr, nullptr, 0, 0);
    segment.SetLoops(1000);
    EXPECT_EQ(ElementLine(segment, {}), "00:00:00:00" + kGap + "00:00:00:00" + kGap + "00:00:00:00" + kGap +
                                            "00:00:00:00" + kGap + "1000" + kGap);
    EXPECT_EQ(ElementLine(TPause(nullptr, 70000), {}), "Pause for 70000 ms");
}

}  // namespace
