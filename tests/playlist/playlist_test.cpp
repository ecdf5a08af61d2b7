/*
 * Checks the order, bounds and size limit of TPlayList as elements are inserted and removed by
 * index. Most tests use pauses with distinct delays as markers, so the list's order can be read
 * back as plain numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "playlist/playlist.h"

namespace {

// Pauses tell elements apart by their delay.
std::vector<int32_t> Delays(const TPlayList& list) {
    std::vector<int32_t> delays;
    // The cast to a reference throws on an element that is not a pause, so these lists may hold
    // pauses only.
    for (int i = 0; i < list.Count(); ++i) delays.push_back(dynamic_cast<TPause&>(*list.ElementAt(i)).Delay());
    return delays;
}

void Insert(TPlayList& list, int32_t delay, int at) {
    ASSERT_TRUE(list.InsertAt(std::make_unique<TPause>(nullptr, delay), at));
}

TEST(PlayList, InsertAtPlacesBeforePosition) {
    TPlayList list;
    EXPECT_TRUE(list.IsEmpty());
    Insert(list, 1, 0);
    Insert(list, 3, 1);   // at the count: appends
    Insert(list, 2, 1);   // between
    Insert(list, 0, 0);   // new first
    Insert(list, 4, 99);  // past the end: appends
    EXPECT_EQ(Delays(list), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list.Count(), 5);
    EXPECT_FALSE(list.IsEmpty());
}

TEST(PlayList, RemoveAtDeletesOnlyThatElement) {
    TPlayList list;
    for (int i = 0; i < 4; ++i) Insert(list, i, i);
    list.RemoveAt(0);
    // Indexes shift after each removal: 0 1 2 3 becomes 1 2 3, and index 1 is now the element with
    // delay 2.
    list.RemoveAt(1);
    list.RemoveAt(2);  // past the end now: nothing
    list.RemoveAt(-1);
    EXPECT_EQ(Delays(list), (std::vector<int32_t>{1, 3}));
}

TEST(PlayList, ElementAtOutsideTheListIsNone) {
    TPlayList list;
    EXPECT_EQ(list.ElementAt(0), nullptr);
    Insert(list, 7, 0);
    EXPECT_NE(list.ElementAt(0), nullptr);
    EXPECT_EQ(list.ElementAt(1), nullptr);
    EXPECT_EQ(list.ElementAt(-1), nullptr);
}

TEST(PlayList, CountStopsAtTheSixteenBitLimit) {
    TPlayList list;
    for (int i = 0; i < TPlayList::kMaxCount; ++i) ASSERT_TRUE(list.InsertAt(std::make_unique<TKeyWait>(), i));
    // The limit holds for every position, so a full list refuses an insert at the front too and
    // keeps its count.
    EXPECT_FALSE(list.InsertAt(std::make_unique<TKeyWait>(), 0));
    EXPECT_EQ(list.Count(), TPlayList::kMaxCount);
}

}  // namespace
