#include <gtest/gtest.h>

#include "core/app_context.h"
#include "core/menu_table.h"
#include "core/status_line.h"
#include "core/undo_store.h"
#include "test_support.h"

namespace {

std::vector<uint16_t> EnabledCommands(const TMenuState& state) {
    std::vector<uint16_t> enabled;
    for (size_t i = 0; i < kMenuTableRows; ++i)
        if (state.enabled[i]) enabled.push_back(kMenuTable[i].command);
    return enabled;
}

TEST(MenuTable, WindowKindsGreyTheirCommands) {
    TMenuInputs in;
    in.kind = TWindowKind::None;
    EXPECT_TRUE(EnabledCommands(ComputeMenuState(in)).empty());
    in.kind = TWindowKind::Playlist;
    EXPECT_EQ(EnabledCommands(ComputeMenuState(in)),
              (std::vector<uint16_t>{24333, 101, 402, 403, 24335, 24336, 24337, 24338}));
    in.kind = TWindowKind::Spectral;
    for (uint16_t command : EnabledCommands(ComputeMenuState(in)))
        EXPECT_FALSE(kMenuTable[std::find_if(kMenuTable.begin(), kMenuTable.end(),
                                             [&](const TMenuCommand& row) { return row.command == command; }) -
                                kMenuTable.begin()]
                         .flags &
                     MC_NOT_SPECTRAL);
}

TEST(MenuTable, SampleWindowRules) {
    TMenuInputs in;
    in.kind = TWindowKind::Sample;
    in.hasUndoStore = true;
    in.takeEmpty = true;
    TMenuState state = ComputeMenuState(in);
    EXPECT_FALSE(state.IsEnabled(24321));  // Copy needs content
    EXPECT_TRUE(state.IsEnabled(401));     // Record does not
    EXPECT_FALSE(state.IsEnabled(24322));  // Paste needs wave data on the clipboard
    EXPECT_EQ(state.undoText, "Undo\tAlt + BkSp");
    EXPECT_FALSE(state.IsEnabled(kUndoCommand));
    EXPECT_TRUE(state.IsEnabled(24329));  // New: outside the table

    in.takeEmpty = false;
    in.clipboardWave = true;
    in.activity = 1;  // playing: busy but not changing
    in.undoAvailable = true;
    in.undoName = "Cut";
    state = ComputeMenuState(in);
    EXPECT_TRUE(state.IsEnabled(24321));
    EXPECT_FALSE(state.IsEnabled(24320));
    EXPECT_EQ(state.undoText, "Undo Cut\tAlt + BkSp");
    EXPECT_FALSE(state.IsEnabled(kUndoCommand));  // not while the take is busy
    in.activity = 3;
    EXPECT_FALSE(ComputeMenuState(in).IsEnabled(24321));

    in.activity = 0;
    EXPECT_TRUE(ComputeMenuState(in).IsEnabled(kUndoCommand));
    in.directEdit = true;
    in.hasPlaylistWindow = true;
    state = ComputeMenuState(in);
    EXPECT_FALSE(state.IsEnabled(kSaveCommand));
    EXPECT_TRUE(state.IsEnabled(24334));
    EXPECT_FALSE(state.IsEnabled(404));
    EXPECT_FALSE(state.IsEnabled(405));
}

TEST(MenuTable, ContextAppliesTheActiveTake) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(8000, 16, 1), {1, 2});
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
    TestContext().SetSampleWindow(take.get(), &undo);
    EXPECT_EQ(TestContext().lastMenu.undoText, "Undo\tAlt + BkSp");
    EXPECT_FALSE(TestContext().lastMenu.IsEnabled(kUndoCommand));
    EXPECT_TRUE(TestContext().lastMenu.IsEnabled(24321));
    TestContext().SetNoWindow();
    EXPECT_EQ(TestContext().ActiveTake(), nullptr);
}

TEST(StatusLine, ProgressDrawsOnlyNewPercentages) {
    TRecordingStatusLine line;
    line.ShowProgress("Echo", 0, 100, 0, 1, 1, true);
    line.ShowProgress("Echo", 0, 100);
    line.ShowProgress("Echo", 10, 100);
    line.ShowProgress("Echo", 10, 100, 0, 1, 1, true);
    EXPECT_EQ(line.drawn, (std::vector<std::string>{"Echo - 0% done", "Echo - 10% done", "Echo - 10% done"}));
}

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
    context.SetPumpInterval(std::chrono::nanoseconds(0));
}

TEST(AppContext, ErrorBoxJoinsMessageAndDetail) {
    Context().ErrorBox("Cannot open file ", "/x/y.wav");
    ASSERT_EQ(TestContext().errors.size(), 1u);
    EXPECT_EQ(TestContext().errors[0], "Cannot open file /x/y.wav");
}

TEST(AppContext, TakeNumbersSkipFilesOfOtherProcesses) {
    TTempDir dir;
    const int16_t first = Context().NewTakeNumber(dir.Path());
    WriteFileBytes(TDataStore::TemporaryPath(dir.Path(), int16_t(first + 1)), {1});
    const int16_t second = Context().NewTakeNumber(dir.Path());
    EXPECT_EQ(second, first + 2);
    EXPECT_EQ(ReadFileBytes(TDataStore::TemporaryPath(dir.Path(), int16_t(first + 1))), std::vector<uint8_t>{1});
}

}  // namespace
