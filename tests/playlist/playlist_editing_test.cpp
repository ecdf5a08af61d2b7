/*
 * Exercises the editing rules behind a playlist window: where an element goes in, which line is
 * selected afterwards, and how typed numbers are read. Lines run from 0 to the element count, and
 * the line equal to the count is the empty one after the last element. Most list tests use pauses
 * whose delays serve as labels, so the order of the list can be compared as plain numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "playlist/playlist.h"
#include "playlist/playlist_editing.h"

namespace {

// Works only on lists made entirely of pauses; the cast to a reference throws std::bad_cast on
// another kind.
std::vector<int32_t> Delays(const TPlayList& list) {
    std::vector<int32_t> delays;
    for (int i = 0; i < list.Count(); ++i) delays.push_back(dynamic_cast<TPause&>(*list.ElementAt(i)).Delay());
    return delays;
}

std::unique_ptr<TPause> Pause(int32_t delay) { return std::make_unique<TPause>(nullptr, delay); }

TEST(PlayListEditing, InsertOnTheEmptyLastLineAppendsAndSelectsTheNewElement) {
    TPlayList list;
    EXPECT_EQ(InsertElement(list, 0, Pause(1)), 0);
    EXPECT_EQ(InsertElement(list, 1, Pause(2)), 1);
    EXPECT_EQ(Delays(list), (std::vector<int32_t>{1, 2}));
}

TEST(PlayListEditing, InsertGoesBeforeTheSelectedElement) {
    TPlayList list;
    InsertElement(list, 0, Pause(1));
    InsertElement(list, 1, Pause(3));
    EXPECT_EQ(InsertElement(list, 1, Pause(2)), 1);
    EXPECT_EQ(InsertElement(list, 0, Pause(0)), 0);
    EXPECT_EQ(Delays(list), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(PlayListEditing, DeleteSelectsTheFollowingOrTheLastElement) {
    struct TCase {
        int elements, selected;
        // The line DeleteElement must return as the new selection.
        int line;
        std::vector<int32_t> left;
    };
    const TCase cases[] = {
        {0, 0, 0, {}},          // an empty list: nothing to delete
        {3, 0, 0, {1, 2}},      {3, 1, 1, {0, 2}},
        {3, 2, 1, {0, 1}},      // the last element: the new last one
        {3, 3, 2, {0, 1, 2}},   // the empty last line deletes nothing
        {1, 0, 0, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elements << " elements, line " << c.selected);
        TPlayList list;
        for (int i = 0; i < c.elements; ++i) InsertElement(list, i, Pause(i));
        EXPECT_EQ(DeleteElement(list, c.selected), c.line);
        EXPECT_EQ(Delays(list), c.left);
    }
}

TEST(PlayListEditing, RebuildKeepsTheLineWithinTheList) {
    EXPECT_EQ(LineAfterRebuild(2, 5), 2);
    // The upper limit is the count itself, not count - 1, because the empty last line can be
    // selected too.
    EXPECT_EQ(LineAfterRebuild(7, 5), 5);
    EXPECT_EQ(LineAfterRebuild(-1, 5), 0);
}

TEST(PlayListEditing, LoopsTextRules) {
    struct TCase {
        const char* text;
        int16_t loops;
    };
    // Only three characters are read, so "1500" gives 150 and "00012" reads as "000". A value
    // below 1, or no digits at all, gives 1. A leading blank uses up one of the three characters.
    const TCase cases[] = {{"12", 12}, {"0", 1},   {"", 1},    {"1500", 150}, {"999", 999},
                           {"7x", 7},  {"abc", 1}, {"-5", 1},  {" 42", 42},   {"00012", 1}};
    for (const TCase& c : cases) EXPECT_EQ(LoopsFromText(c.text), c.loops) << '"' << c.text << '"';
}

TEST(PlayListEditing, DelayTextIsItsDecimalValue) {
    struct TCase {
        const char* text;
        int32_t delay;
    };
    // Unlike loops, a delay keeps zero and negative values. Of the twenty digits the first 19 make
    // 1234567890123456789, which fits 64 bits and is then cut to INT32_MAX.
    const TCase cases[] = {{"500", 500},
                           {"70000", 70000},
                           {"", 0},
                           {"-20", -20},
                           {"12345678901234567890", INT32_MAX},  // 19 characters read, held to 32 bits
                           {"250ms", 250}};
    for (const TCase& c : cases) EXPECT_EQ(DelayFromText(c.text), c.delay) << '"' << c.text << '"';
}

}  // namespace
