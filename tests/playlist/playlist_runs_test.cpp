/*
 * Checks how CollectRun gathers neighbouring segments into one TSegmentRun and how TRunFollower
 * turns a play position into a segment and a loop pass. A run is collected first, and the follower
 * then walks it with positions that count frames from the run's start, loops included.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "playlist/playlist.h"
#include "playlist/playlist_runs.h"

namespace {

// The segments have no take, so the take's length reaches CollectRun as its last argument. A
// failed ASSERT here leaves only this helper, not the calling test.
void AddSegment(TPlayList& list, uint32_t from, uint32_t to, int16_t loops = 1) {
    auto segment = std::make_unique<TSegment>(nullptr, nullptr, from, to);
    segment->SetLoops(loops);
    ASSERT_TRUE(list.InsertAt(std::move(segment), list.Count()));
}

// Only the first count entries belong to the run.
std::vector<uint32_t> Froms(const TSegmentRun& run) { return {run.from.begin(), run.from.begin() + run.count}; }

TEST(SegmentRun, AdjacentSegmentsFormOneRunUpToThePause) {
    TPlayList list;
    AddSegment(list, 0, 10);
    AddSegment(list, 10, 20, 3);
    AddSegment(list, 20, 30);
    ASSERT_TRUE(list.InsertAt(std::make_unique<TPause>(nullptr, 500), 3));
    AddSegment(list, 40, 50);

    const TSegmentRun first = CollectRun(list, 0, 1000);
    EXPECT_EQ(first.count, 3);
    EXPECT_EQ(Froms(first), (std::vector<uint32_t>{0, 10, 20}));
    EXPECT_EQ(first.to[1], 20u);
    EXPECT_EQ(first.loops[1], 3);
    EXPECT_EQ(CollectRun(list, 1, 1000).count, 2);
    EXPECT_EQ(CollectRun(list, 3, 1000).count, 0);  // the pause is no run
    const TSegmentRun last = CollectRun(list, 4, 1000);
    EXPECT_EQ(last.first, 4);
    EXPECT_EQ(Froms(last), (std::vector<uint32_t>{40}));
}

TEST(SegmentRun, HundredAndFiftySegmentsMakeRunsOfHundredAndFifty) {
    TPlayList list;
    for (uint32_t i = 0; i < 150; ++i) AddSegment(list, i * 10, i * 10 + 10);
    const TSegmentRun first = CollectRun(list, 0, 100000);
    ASSERT_EQ(first.count, 100);
    EXPECT_EQ(first.from[99], 990u);
    // A run's first is a list index, so first + count, here 0 + 100, is where the next run starts.
    const TSegmentRun second = CollectRun(list, first.first + first.count, 100000);
    ASSERT_EQ(second.count, 50);
    EXPECT_EQ(second.from[0], 1000u);
    EXPECT_EQ(second.to[49], 1500u);
}

TEST(SegmentRun, StretchesAreKeptInsideTheTake) {
    TPlayList list;
    AddSegment(list, 50, 500);
    AddSegment(list, 300, 400);
    const TSegmentRun run = CollectRun(list, 0, 200);
    EXPECT_EQ(run.from[0], 50u);
    EXPECT_EQ(run.to[0], 200u);
    // This segment starts behind the take's end at 200; both ends are held there, which leaves an
    // empty stretch and not a start past its end.
    EXPECT_EQ(run.from[1], 200u);
    EXPECT_EQ(run.to[1], 200u);
}

// Segment lengths 100, 50 (3 loops), 20 in one run.
class RunFollowerTest : public ::testing::Test {
protected:
    // Counted with loops, the segments end at positions 100, 250 and 270.
    void SetUp() override {
        AddSegment(list, 0, 100);
        AddSegment(list, 1000, 1050, 3);
        AddSegment(list, 2000, 2020);
        run = CollectRun(list, 0, 10000);
    }
    TPlayList list;
    TSegmentRun run;
};

TEST_F(RunFollowerTest, FollowsEveryPassAndSegment) {
    TRunFollower follower(run);
    struct TStep {
        uint32_t position;
        bool changed;
        int index, pass;
    };
    // A position on a boundary still belongs to the stretch before it: 100 is the end of segment
    // 0, and 101 opens segment 1. Its passes end at 150, 200 and 250.
    const TStep steps[] = {
        {0, false, 0, 0},   {100, false, 0, 0}, {101, true, 1, 0},  {150, false, 1, 0},
        {151, false, 1, 1}, {201, false, 1, 2}, {250, false, 1, 2}, {251, true, 2, 0},
        {5000, false, 2, 0},  // within the last segment nothing changes
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.position);
        EXPECT_EQ(follower.Advance(step.position), step.changed);
        EXPECT_EQ(follower.Index(), step.index);
        EXPECT_EQ(follower.Pass(), step.pass);
    }
}

TEST_F(RunFollowerTest, APositionPastSeveralPassesCatchesUp) {
    TRunFollower follower(run);
    // One call jumps from segment 0 over all three passes of segment 1, since 260 lies between 250
    // and 270.
    EXPECT_TRUE(follower.Advance(260));
    EXPECT_EQ(follower.Index(), 2);
}

TEST_F(RunFollowerTest, ASegmentKeepsItsLineForAllItsLoops) {
    TRunFollower follower(run);
    follower.Advance(101);
    for (uint32_t p = 101; p <= 250; ++p) {
        // The first round repeats position 101, which must not report the same change twice.
        ASSERT_FALSE(follower.Advance(p)) << p;
        ASSERT_EQ(follower.Index(), 1) << p;
    }
}

}  // namespace
