#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>

#include <map>
#include <set>

#include "app/menu_bar.h"
#include "app/sample_window.h"
#include "app_test_support.h"
#include "core/sample.h"
#include "core/undo_store.h"
#include "test_support.h"

namespace {

using TMenuTest = TFrameTest;

// Walks kMenuTable and not the actions on the bar, so an empty result means that no table command
// is enabled; it says nothing about kFreeCommands, which the no-child test checks in a loop of its
// own.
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
    EXPECT_EQ(file, QStringList({"&New...\tCtrl+N", "&Open...\tCtrl+O", "&Recent Files", "&Close\tCtrl+W",
                                 "&Save\tCtrl+S", "Save &As...\tCtrl+Shift+S", "sep", "&Export...", "&Properties...", "sep",
                                 "E&xit\tCtrl+Q"}));
    QStringList help;
    for (QAction* action : popups[8]->menu()->actions()) help << (action->isSeparator() ? "sep" : action->text());
    EXPECT_EQ(help, QStringList({"&Index \tF1", "Help &Contents", "sep", "&About Tamsora..."}));
    // Without icons there is nothing to arrange: the Window menu has three commands.
    QStringList window;
    for (QAction* action : popups[7]->menu()->actions()) window << action->text();
    EXPECT_EQ(window, QStringList({"&Cascade", "&Tile", "C&lose All"}));
    // The menus show today's keys.
    QStringList edit;
    for (QAction* action : popups[1]->menu()->actions()) edit << action->text();
    for (const char* text : {"Cu&t\tCtrl+X", "C&opy\tCtrl+C", "&Paste\tCtrl+V", "&Delete\tDel", "Mark &All\tCtrl+A"})
        EXPECT_TRUE(edit.contains(QString::fromLatin1(text))) << text;
    QStringList sound;
    for (QAction* action : popups[3]->menu()->actions()) sound << action->text();
    EXPECT_TRUE(sound.contains(QStringLiteral("Start &Playing\tSpace")));
    // Each menu's Alt letters lead to one item each.
    for (QAction* popup : popups) {
        std::map<QChar, QString> letters;
        for (QAction* action : popup->menu()->actions()) {
            const QString text = action->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (amp < 0 || amp + 1 >= text.size()) continue;
            const auto [at, fresh] = letters.emplace(text[amp + 1].toLower(), text);
            EXPECT_TRUE(fresh) << text.toStdString() << " shares its letter with " << at->second.toStdString();
        }
    }
    // Every command of the table and every free command is on the bar once.
    size_t items = 0;
    for (const TPopupMenu& popup : kFullMenu)
        for (const TCommand command : popup.items) items += command != kMenuSeparator;
    EXPECT_EQ(items, kMenuTable.size() + kFreeCommands.size());
}

TEST_F(TMenuTest, TodaysKeysComeFirstAndTheClassicOnesStillWork) {
    struct TKey {
        uint16_t command;
        QKeySequence primary;
        QKeySequence classic;  // empty: the command has one key
    };
    const TKey keys[] = {
        {24332, QKeySequence("Ctrl+O"), {}},  {24329, QKeySequence("Ctrl+N"), {}},
        {24333, QKeySequence("Ctrl+S"), {}},  {24339, QKeySequence("Ctrl+W"), {}},
        {24320, QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")},
        {24321, QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")},
        {24322, QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")},
        {24323, QKeySequence("Del"), QKeySequence("Ctrl+Del")},
        {24325, QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")},
        {24340, QKeySequence("Ctrl+Q"), QKeySequence("Alt+F4")},
        {24324, QKeySequence("Ctrl+M"), {}},  {208, QKeySequence("Ctrl+A"), {}},
        {210, QKeySequence("Ctrl+Backspace"), {}}, {304, QKeySequence("Shift+Z"), {}},
        {401, QKeySequence("Ctrl+R"), {}},    {301, QKeySequence("Shift+A"), {}},
        {801, QKeySequence("F1"), {}},
        {24326, QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")},
    };
    std::set<QString> seen;
    for (const TKey& k : keys) {
        const QList<QKeySequence> shortcuts = Frame().Action(TCommand(k.command))->shortcuts();
        // front() must not be called on an empty list, so a command without any key ends the test
        // here.
        ASSERT_FALSE(shortcuts.isEmpty()) << k.command;
        // The order of the shortcuts matters: the primary key has to be first, while the classic
        // one may stand anywhere after it.
        EXPECT_EQ(shortcuts.front(), k.primary) << k.command;
        if (!k.classic.isEmpty()) {
            EXPECT_TRUE(shortcuts.contains(k.classic)) << k.command;
        }
        // The menu shows the primary key.
        EXPECT_TRUE(Frame().Action(TCommand(k.command))->text().endsWith(k.primary.toString())) << k.command;
    }
    // Redo's keys serve Redo only.
    for (const QAction* action : Frame().findChildren<QAction*>())
        for (const char* redo : {"Ctrl+Shift+Z", "Ctrl+Y"})
            EXPECT_EQ(action->shortcuts().contains(QKeySequence(redo)), action == Frame().Action(TCommand::Redo));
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
    // The set is compared as a whole, so a command enabled in addition fails just like a missing
    // one. By the key list above, 24333 is the command on Ctrl+S and 24339 the one on Ctrl+W.
    EXPECT_EQ(EnabledTableCommands(Frame()), (std::set<uint16_t>{24333, 101, 402, 403, 24339, 24336, 24337, 24338}));
}

TEST_F(TMenuTest, SpectralWindowGreysTheCommandsThatNeedATake) {
    TMenuInputs in;
    in.kind = TWindowKind::Spectral;
    Frame().ApplyMenuState(ComputeMenuState(in));
    const std::set<uint16_t> enabled = EnabledTableCommands(Frame());
    for (const TMenuCommand& row : kMenuTable) {
        // The expectation comes from each row's own flags, so a new table row is covered without a
        // change here. It also means that, with the other inputs at their defaults, nothing but
        // MC_NOT_SPECTRAL may grey a command.
        const bool expected = (row.flags & MC_NOT_SPECTRAL) == 0;
        EXPECT_EQ(enabled.count(uint16_t(row.command)) == 1, expected) << uint16_t(row.command);
    }
}

TEST_F(TMenuTest, NewTakeShowsGreyUndoWithItsTextAndGreysWhatNeedsContent) {
    NewTake();
    EXPECT_EQ(ActiveKind(Frame()), TWindowKind::Sample);
    QAction* undo = Frame().Action(TCommand::Undo);
    // With nothing to undo the text is the bare word and the key; after an operation its name
    // stands between them, as in "Undo Delete" further down.
    EXPECT_EQ(undo->text(), QStringLiteral("Undo\tCtrl+Z"));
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
    // The activity is pushed straight onto the take, so the test asks for the menu refresh itself
    // before it reads the actions.
    Frame().UpdateMenus();
    EXPECT_FALSE(Frame().Action(TCommand::Record)->isEnabled());   // 0xac: not while busy
    EXPECT_TRUE(Frame().Action(TCommand::Stop)->isEnabled());    // Stop
    EXPECT_TRUE(Frame().Action(TCommand::Cascade)->isEnabled());  // Cascade
    // Ends the activity first, so that the part below closes the window of an idle take.
    window->Take().PopActivity();

    Frame().MdiArea().closeAllSubWindows();
    // Runs the deletions queued with deleteLater now, without waiting for an event loop, so the
    // checks below see the frame after its windows are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ActiveKind(Frame()), TWindowKind::None);
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    EXPECT_TRUE(EnabledTableCommands(Frame()).empty());
}

// The keys reach the frame's actions in an offscreen window: Ctrl+Z undoes,
// Ctrl+Shift+Z redoes, and the menu texts, the History list and the status
// line follow.
TEST_F(TMenuTest, ControlZUndoesAndControlShiftZRedoes) {
    TTempDir dir;
    const auto file = dir / "take.wav";
    const auto samples = RampSamples(4000, 2);
    WriteFileBytes(file, MakeWaveImage(TPcmFormat::Make(44100, 16, 2), samples));
    ASSERT_TRUE(Frame().OpenFile(file));
    TSampleWindow* window = Frame().SampleWindows().front();
    window->Take().Mark().Push(1000, 2000);
    window->HandleCommand(TCommand::Mute);
    window->Take().Mark().Push(0, 500);
    // Mute keeps the 4000 frames and Delete removes frames 0 to 500, which leaves 3500. The undo
    // store now holds two operations with Delete the newest.
    window->HandleCommand(TCommand::Delete);
    ASSERT_EQ(window->Take().Length(), 3500u);
    EXPECT_EQ(Frame().Action(TCommand::Undo)->text(), QStringLiteral("Undo Delete\tCtrl+Z"));

    Frame().show();
    Frame().activateWindow();
    // Qt matches a window's shortcuts only while that window is active, so the key clicks below
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->Take().Length(), 4000u);
    EXPECT_EQ(Frame().Action(TCommand::Redo)->text(), QStringLiteral("&Redo Delete\tCtrl+Shift+Z"));
    EXPECT_TRUE(Frame().Action(TCommand::Redo)->isEnabled());
    EXPECT_EQ(Frame().StatusLine().Text(), "Undone: Delete");
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    // Undoing Mute does not change the length, so the samples themselves are compared with those
    // written to the file.
    EXPECT_EQ(TakeSamples(window->Take()), samples);
    EXPECT_FALSE(Frame().Action(TCommand::Undo)->isEnabled());

    // Redo runs in the reverse order of the undos: Mute was undone last and comes back first,
    // which leaves Delete still to be redone.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Frame().StatusLine().Text(), "Redone: Mute");
    EXPECT_EQ(window->UndoStore().UndoRecords().size(), 1u);
    // The History list offers the rest; choosing it redoes the delete.
    QMenu* history = Frame().Action(TCommand::History)->menu();
    ASSERT_NE(history, nullptr);
    // Qt sends this signal just before it shows a menu. Emitting it by hand brings the list up to
    // date without opening a popup that would have to be closed again.
    emit history->aboutToShow();
    ASSERT_EQ(history->actions().size(), 3);  // the undo, a separator, the redo
    // Mute covered 1000 frames of 4 bytes each, 4000 bytes, which the list shows as 4 KB.
    EXPECT_EQ(history->actions()[0]->text(), QStringLiteral("Undo Mute\t4 KB"));
    EXPECT_EQ(history->actions()[2]->text(), QStringLiteral("Redo Delete\t0 KB"));
    history->actions()[2]->trigger();
    EXPECT_EQ(window->Take().Length(), 3500u);
    EXPECT_FALSE(window->UndoStore().RedoAvailable());
}

}  // namespace
