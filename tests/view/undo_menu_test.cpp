#include <gtest/gtest.h>

#include "core/take_commands.h"
#include "core/undo_store.h"
#include "test_support.h"
#include "view/menu_table.h"
#include "view/sample_view.h"
#include "view/undo_history.h"

namespace {

struct TUndoMenuFixture {
    TTempDir dir;
    // 100000 stereo frames of 16 bits, 4 bytes each, from which the record sizes below follow. It
    // must be declared before undo, which is built from *take.
    std::unique_ptr<TSample> take = MakeTake(dir.Path(), TPcmFormat::Make(8000, 16, 2), RampSamples(100000, 2));
    TUndoStore undo{dir.Path(), take->TakeNumber(), *take, nullptr, true};

    TMenuState Menu() const { return ComputeMenuState(SampleMenuInputs(*take, &undo, false)); }
    void Mute(uint32_t from, uint32_t to) {
        take->Mark().Push(from, to);
        ASSERT_EQ(MuteCommand(*take, undo, nullptr), TCommandResult::Done);
    }
    void Delete(uint32_t from, uint32_t to) {
        take->Mark().Push(from, to);
        ASSERT_EQ(DeleteCommand(*take, undo, nullptr), TCommandResult::Done);
    }
};

TEST(UndoMenu, TextsAndGreyingFollowTheHistory) {
    TUndoMenuFixture f;
    TMenuState menu = f.Menu();
    EXPECT_EQ(menu.undoText, "Undo\tCtrl+Z");
    EXPECT_EQ(menu.redoText, "&Redo\tCtrl+Shift+Z");
    EXPECT_FALSE(menu.IsEnabled(TCommand::Undo));
    EXPECT_FALSE(menu.IsEnabled(TCommand::Redo));
    EXPECT_FALSE(menu.IsEnabled(TCommand::History));

    f.Mute(0, 1000);
    f.Delete(500, 600);
    menu = f.Menu();
    EXPECT_EQ(menu.undoText, "Undo Delete\tCtrl+Z");
    EXPECT_TRUE(menu.IsEnabled(TCommand::Undo));
    EXPECT_FALSE(menu.IsEnabled(TCommand::Redo));
    EXPECT_TRUE(menu.IsEnabled(TCommand::History));

    UndoCommand(*f.take, f.undo);
    menu = f.Menu();
    EXPECT_EQ(menu.undoText, "Undo Mute\tCtrl+Z");
    EXPECT_EQ(menu.redoText, "&Redo Delete\tCtrl+Shift+Z");
    EXPECT_TRUE(menu.IsEnabled(TCommand::Redo));

    UndoCommand(*f.take, f.undo);
    menu = f.Menu();
    EXPECT_FALSE(menu.IsEnabled(TCommand::Undo));
    EXPECT_EQ(menu.redoText, "&Redo Mute\tCtrl+Shift+Z");
    EXPECT_TRUE(menu.IsEnabled(TCommand::Redo));
    EXPECT_TRUE(menu.IsEnabled(TCommand::History));

    // Not while the take plays.
    f.take->PushActivity(kActivityReading);
    menu = f.Menu();
    EXPECT_FALSE(menu.IsEnabled(TCommand::Redo));
    EXPECT_FALSE(menu.IsEnabled(TCommand::History));
    EXPECT_EQ(RedoCommand(*f.take, f.undo), TCommandResult::Refused);
    f.take->PopActivity();

    // Both keep to the room of the item text.
    EXPECT_EQ(RedoItemText(true, std::string(39, 'n')), "&Redo " + std::string(32, 'n') + "…\tCtrl+Shift+Z");
    EXPECT_EQ(UndoItemText(true, "C* AmpVTS - Tube amp plus tone stack"), "Undo C* AmpVTS - Tube amp plus tone…\tCtrl+Z");
    const TMenuCommand* redo = FindMenuCommand(TCommand::Redo);
    ASSERT_NE(redo, nullptr);
    EXPECT_STREQ(redo->text, "&Redo\tCtrl+Shift+Z");
    EXPECT_EQ(redo->flags, FindMenuCommand(TCommand::Undo)->flags);
}

TEST(UndoMenu, HistoryListsTheRecordsWithTheirSizesAndStepsBackToOne) {
    TUndoMenuFixture f;
    TSampleView view(*f.take, TTimeFormat::Smpte(25), true, 800);
    f.undo.AttachView(&view.View());
    f.Mute(0, 1000);        // 4000 bytes
    f.Delete(0, 50000);     // 200000 bytes
    f.Mute(0, 40000);       // 160000 bytes
    f.take->SetChannelSelection(2);
    f.Mute(0, 300000);      // the whole take, one channel: 100000 bytes
    UndoCommand(*f.take, f.undo);
    const std::vector<THistoryItem> items = HistoryItems(f.undo);
    const std::vector<THistoryItem> expected = {
        {"Undo Mute\t157 KB", false, 1},
        {"Undo Delete\t196 KB", false, 2},
        {"Undo Mute\t4 KB", false, 3},
        {"Redo Mute\t98 KB", true, 1},
    };
    EXPECT_EQ(items, expected);

    // Back to before the delete: two steps.
    std::string said;
    view.StepHistory(f.undo, items[1].redo, items[1].steps, &said);
    EXPECT_EQ(said, "Undone 2 operations, back to before Delete");
    EXPECT_EQ(f.take->Length(), 100000u);
    EXPECT_EQ(f.undo.UndoRecords().size(), 1u);
    EXPECT_EQ(f.undo.RedoRecords().size(), 3u);
    view.StepHistory(f.undo, true, 3, &said);
    EXPECT_EQ(said, "Redone 3 operations, up to Mute");
    EXPECT_EQ(f.take->Length(), 50000u);
    EXPECT_FALSE(f.undo.RedoAvailable());
}

TEST(UndoMenu, LongNamesAreCutAtAWord) {
    const struct {
        const char* text;
        size_t room;
        const char* cut;
    } cases[] = {
        {"Echo", 4, "Echo"},
        {"Stereo Amplifier", 10, "Stereo…"},
        {"Tube amp - tone stack", 14, "Tube amp…"},
        {"A Reverberationmachine", 12, "A Reverbera…"},
        {"Ünïcödé", 8, "Ünïc…"},
    };
    for (const auto& c : cases) EXPECT_EQ(CutAtWord(c.text, c.room), c.cut) << c.text;
}

TEST(UndoMenu, RecordSizes) {
    EXPECT_EQ(RecordSizeText(0), "0 KB");
    EXPECT_EQ(RecordSizeText(1), "1 KB");
    EXPECT_EQ(RecordSizeText(1024 * 1023), "1023 KB");
    EXPECT_EQ(RecordSizeText(1024 * 1024), "1.0 MB");
    // 3565158 / 1048576 is just under 3.4, so cutting off the digits would show 3.3.
    EXPECT_EQ(RecordSizeText(3565158), "3.4 MB");
}

}  // namespace
