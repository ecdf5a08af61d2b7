#include <gtest/gtest.h>

#include "core/temp_dir.h"
#include "core/app_context.h"
#include "core/status_line.h"
#include "test_support.h"

namespace {

// The last argument forces a draw. The second call repeats 0% unforced and draws nothing, so four
// calls leave three texts.
TEST(StatusLine, ProgressDrawsOnlyNewPercentages) {
    TRecordingStatusLine line;
    line.ShowProgress("Echo", 0, 100, 0, 1, 1, true);
    line.ShowProgress("Echo", 0, 100);
    line.ShowProgress("Echo", 10, 100);
    line.ShowProgress("Echo", 10, 100, 0, 1, 1, true);
    EXPECT_EQ(line.drawn, (std::vector<std::string>{"Echo - 0% done", "Echo - 10% done", "Echo - 10% done"}));
}

// The share is spread over the channels chosen in the mask. Halfway through channel 1 is (100 +
// 50) / 200 = 75% with mask 3, but 50% with mask 2, where channel 1 is the only one.
TEST(StatusLine, PercentageCoversEachSelectedChannelInTurn) {
    struct {
        uint32_t done, total;
        int16_t channel, count, mask, percent;
    } cases[] = {
        {50, 100, 0, 2, 3, 25}, {50, 100, 1, 2, 3, 75}, {50, 100, 1, 2, 2, 50}, {99, 100, 0, 1, 1, 99},
        {4000000000u, 4000000000u, 0, 1, 1, 100},  // no overflow for long takes
        {5, 0, 0, 1, 1, 0},                        // an empty range never divides by zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(TStatusLine::ProgressPercent(c.done, c.total, c.channel, c.count, c.mask), c.percent) << c.done;
}

TEST(StatusLine, EverySampleReportingShowsEachPercentageOnce) {
    struct {
        uint32_t total;
        int16_t channel, count, mask;
    } runs[] = {{333, 0, 1, 1}, {1000, 1, 2, 3}, {7, 0, 2, 3}, {250, 0, 2, 3}};
    for (const auto& r : runs) {
        TRecordingStatusLine line;
        std::vector<std::string> expected;
        std::string last = "none";
        // This forced draw gives the line and `last` the same starting point; its text is dropped
        // again before the comparison. The run on channel 1 of two then starts with "x - 50%
        // done".
        line.ShowProgress("x", 0, 1, 0, 1, 1, true);
        last = "x - 0% done";
        for (uint32_t done = 0; done < r.total; ++done) {
            line.ShowProgress("x", done, r.total, r.channel, r.count, r.mask);
            const std::string text =
                "x - " + std::to_string(TStatusLine::ProgressPercent(done, r.total, r.channel, r.count, r.mask)) + "% done";
            if (text != last) expected.push_back(text);
            last = text;
        }
        line.drawn.erase(line.drawn.begin());
        EXPECT_EQ(line.drawn, expected) << r.total;
    }
}

class TPendingStatusLine : public TRecordingStatusLine {
public:
    bool pending = false;

protected:
    bool HasPendingUpdate() const override { return pending; }
};

// Each line draws its own progress: what another line showed does not stand
// for it.
TEST(StatusLine, EachLineDrawsItsOwnProgress) {
    TRecordingStatusLine first, second;
    first.ShowProgress("Echo", 10, 100);
    second.ShowProgress("Reverb", 10, 100);
    first.ShowProgress("Echo", 10, 100);
    EXPECT_EQ(first.drawn, std::vector<std::string>{"Echo - 10% done"});
    EXPECT_EQ(second.drawn, std::vector<std::string>{"Reverb - 10% done"});
}

// A text refused during a pending repaint is dropped, not queued: the next SetText returns "one",
// not "two". While suspended, the text changes but nothing is drawn.
TEST(StatusLine, PendingRepaintDefersTheText) {
    TPendingStatusLine line;
    line.SetText("one");
    line.pending = true;
    EXPECT_EQ(line.SetText("two"), "");
    EXPECT_EQ(line.Text(), "one");
    line.pending = false;
    EXPECT_EQ(line.SetText("three"), "one");
    line.SetSuspended(true);
    line.SetText("four");
    EXPECT_EQ(line.drawn, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(line.Text(), "four");
}

// A pump for take 3 leaves the halt of take 4 in place. The first pump for take 4 uses it up, and
// the two pumps for take 4 add just one dispatch.
TEST(AppContext, HaltIsSeenOnceByItsTake) {
    TTestContext& context = TestContext();
    context.RequestHalt(4);
    EXPECT_FALSE(context.PumpOne(3));
    EXPECT_EQ(context.dispatches, 1);
    EXPECT_TRUE(context.PumpOne(4));
    EXPECT_FALSE(context.PumpOne(4));
    EXPECT_EQ(context.dispatches, 2);
}

TEST(AppContext, PumpIsThrottled) {
    TTestContext& context = TestContext();
    context.SetPumpInterval(std::chrono::hours(1));
    context.PumpOne(1);
    for (int i = 0; i < 1000; ++i) context.PumpOne(1);
    EXPECT_LE(context.dispatches, 1);
    context.RequestHalt(1);
    EXPECT_TRUE(context.PumpOne(1));  // halts are seen at once
    // Tests that count one dispatch per pump need the zero interval back.
    context.SetPumpInterval(std::chrono::nanoseconds(0));
}

TEST(AppContext, ErrorBoxJoinsMessageAndDetail) {
    TestContext().ErrorBox("Cannot open file ", "/x/y.wav");
    ASSERT_EQ(TestContext().errors.size(), 1u);
    EXPECT_EQ(TestContext().errors[0], "Cannot open file /x/y.wav");
}

TEST(AppContext, TakeNumbersSkipFilesOfOtherProcesses) {
    TTempDir dir;
    const int16_t first = ClaimTestTakeNumber(dir.Path());
    WriteFileBytes(TDataStore::TemporaryPath(dir.Path(), int16_t(first + 1)), {1});
    const int16_t second = ClaimTestTakeNumber(dir.Path());
    EXPECT_EQ(second, first + 2);
    EXPECT_EQ(ReadFileBytes(TDataStore::TemporaryPath(dir.Path(), int16_t(first + 1))), std::vector<uint8_t>{1});
}

// Each run counts its own take numbers.
TEST(AppContext, TakeNumbersBelongToTheirRun) {
    TAppContext one, other;
    EXPECT_EQ(one.TakeNumbers().Claim({}), 1);
    EXPECT_EQ(one.TakeNumbers().Claim({}), 2);
    EXPECT_EQ(other.TakeNumbers().Claim({}), 1);
}

}  // namespace
