#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenuBar>

#include <set>

#include "app/menu_bar.h"
#include "app/sample_window.h"
#include "app_test_support.h"
#include "core/sample.h"

namespace {

using TMenuTest = TFrameTest;

std::set<uint16_t> EnabledTableCommands(const TMainFrame& frame) {
    std::set<uint16_t> enabled;
    for (const TMenuCommand& row : kMenuTable)
        if (frame.Action(row.command)->isEnabled()) enabled.insert(uint16_t(row.command));
    return enabled;
}

TEST_F(TMenuTest, BarHasThePopupsAndItemsInOrder) {
    const QList<QAction*> popups = Frame().menuBar()->actions();
    ASSERT_EQ(popups.size(), 9);
    const char* titles[9] = {"&File", "&Edit", "&View", "&Sound", "Effe&cts", "S&pectral", "&Options", "&Window", "&Help"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(popups[i]->text(), QString::fromLatin1(titles[i]));
    QStringList file;
    for (QAction* action : popups[0]->menu()->actions()) file << (action->isSeparator() ? "sep" : action->text());
    EXPECT_EQ(file, QStringList({"&New...\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As...", "sep",
                                 "&Export...", "sep", "E&xit\tAlt+F4"}));
    QStringList help;
    for (QAction* action : popups[8]->menu()->actions()) help << (action->isSeparator() ? "sep" : action->text());
    EXPECT_EQ(help, QStringList({"&Index \tF1", "Using Windows &Help", "sep", "&About Tamsora..."}));
    // Every command of the table and every free command is on the bar once.
    size_t items = 0;
    for (const TPopupMenu& popup : kFullMenu)
        for (const TCommand command : popup.items) items += command != kMenuSeparator;
    EXPECT_EQ(items, kMenuTable.size() + kFreeCommands.size());
}

TEST_F(TMenuTest, AcceleratorsOfTheTableAndTodaysShortcuts) {
    struct TKey {
        uint16_t command;
        QKeySequence key;
    };
    const TKey keys[] = {
        {24332, QKeySequence("Ctrl+O")},     {24329, QKeySequence("Ctrl+N")},    {24333, QKeySequence("Ctrl+S")},
        {24320, QKeySequence("Shift+Del")},  {24321, QKeySequence("Ctrl+Ins")},  {24322, QKeySequence("Shift+Ins")},
        {24324, QKeySequence("Ctrl+M")},     {24323, QKeySequence("Ctrl+Del")},  {208, QKeySequence("Ctrl+A")},
        {210, QKeySequence("Ctrl+Backspace")}, {304, QKeySequence("Shift+Z")},   {401, QKeySequence("Ctrl+R")},
        {24325, QKeySequence("Alt+Backspace")}, {301, QKeySequence("Shift+A")},  {801, QKeySequence("F1")},
        {24320, QKeySequence("Ctrl+X")},     {24321, QKeySequence("Ctrl+C")},    {24322, QKeySequence("Ctrl+V")},
        {24325, QKeySequence("Ctrl+Z")},
    };
    std::set<QString> seen;
    for (const TKey& k : keys) {
        EXPECT_TRUE(Frame().Action(TCommand(k.command))->shortcuts().contains(k.key)) << k.command << " " << k.key.toString().toStdString();
    }
    // No key sequence serves two commands.
    for (const TMenuCommand& row : kMenuTable)
        for (const QKeySequence& key : Frame().Action(row.command)->shortcuts())
            EXPECT_TRUE(seen.insert(key.toString()).second) << key.toString().toStdString();
}

TEST_F(TMenuTest, WithNoChildEveryTableCommandIsGreyAndTheFreeOnesAreNot) {
    EXPECT_TRUE(EnabledTableCommands(Frame()).empty());
    for (const TMenuCommand& row : kFreeCommands) EXPECT_TRUE(Frame().Action(row.command)->isEnabled()) << uint16_t(row.command);
}

TEST_F(TMenuTest, PlaylistWindowEnablesOnlySaveExportPlayStopAndWindowCommands) {
    TMenuInputs in;
    in.kind = TWindowKind::Playlist;
    Frame().ApplyMenuState(ComputeMenuState(in));
    EXPECT_EQ(EnabledTableCommands(Frame()), (std::set<uint16_t>{24333, 101, 402, 403, 24335, 24336, 24337, 24338}));
}

TEST_F(TMenuTest, SpectralWindowGreysTheCommandsThatNeedATake) {
    TMenuInputs in;
    in.kind = TWindowKind::Spectral;
    Frame().ApplyMenuState(ComputeMenuState(in));
    const std::set<uint16_t> enabled = EnabledTableCommands(Frame());
    for (const TMenuCommand& row : kMenuTable) {
        const bool expected = (row.flags & MC_NOT_SPECTRAL) == 0;
        EXPECT_EQ(enabled.count(uint16_t(row.command)) == 1, expected) << uint16_t(row.command);
    }
}

TEST_F(TMenuTest, NewTakeShowsGreyUndoWithItsTextAndGreysWhatNeedsContent) {
    NewTake();
    EXPECT_EQ(ActiveKind(Frame()), TWindowKind::Sample);
    QAction* undo = Frame().Action(TCommand::Undo);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo\tAlt + BkSp"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(Frame().Action(TCommand::Cut)->isEnabled());  // Cut needs content
    EXPECT_FALSE(Frame().Action(TCommand::Paste)->isEnabled());  // Paste needs wave data on the clipboard
    EXPECT_TRUE(Frame().Action(TCommand::Record)->isEnabled());     // Record
    EXPECT_FALSE(Frame().Action(TCommand::SaveAs)->isEnabled());  // Save As needs content
    EXPECT_TRUE(Frame().Action(TCommand::CloseAll)->isEnabled());
}

TEST_F(TMenuTest, BusyTakeGreysWhatMustNotStartAndLastWindowClosedGreysAll) {
    NewTake();
    TSampleWindow* window = Frame().SampleWindows().front();
    window->Take().PushActivity(kActivityReading);
    Frame().UpdateMenus();
    EXPECT_FALSE(Frame().Action(TCommand::Record)->isEnabled());   // 0xac: not while busy
    EXPECT_TRUE(Frame().Action(TCommand::Stop)->isEnabled());    // Stop
    EXPECT_TRUE(Frame().Action(TCommand::Cascade)->isEnabled());  // Cascade
    window->Take().PopActivity();

    Frame().MdiArea().closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ActiveKind(Frame()), TWindowKind::None);
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    EXPECT_TRUE(EnabledTableCommands(Frame()).empty());
}

}  // namespace
