// The playlist window's lines, editing, dialogs, saving and closing.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include "widgets/control_names.h"
#include "core/wave_header.h"
#include "playlist/playlist_file.h"
#include "ui/playlist/playlist_button.h"
#include "playlist_ui_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kBlanks = "          ";

// Chooses path in the next file dialog, typed into its name field (a
// selected existing file is not taken by accept before the dialog has
// listed its directory).
void WhenFileDialog(const fs::path& path) {
    WhenModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString(path.parent_path().string()));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path.filename().string()));
        static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept, through the base
        EXPECT_FALSE(dialog->isVisible());
    });
}

// Runs Save with the choice of the save dialog (800 audio, 801 list) and the file.
void SaveAs(TPlayListWindow& window, int choice, const fs::path& path) {
    WhenModal([choice, path](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "SAVEPLDIALOG");
        WhenFileDialog(path);
        ClickControl(dialog, choice);
    });
    window.Save();
}

using PlayListWindowTest = TPlayListWindowTest;

TEST_F(PlayListWindowTest, ANewPlaylistShowsOnlyTheEmptyLine) {
    OpenWindow({});
    EXPECT_EQ(Lines(), std::vector<std::string>{""});
    EXPECT_EQ(Window().SelectedLine(), 0);
    EXPECT_EQ(Window().StatusLine().Text(), "Playlist contains 0 elements");
    EXPECT_FALSE(Window().IsModified());
    // Delete on it changes nothing but marks the playlist modified.
    Window().DeleteSelected();
    EXPECT_EQ(Lines(), std::vector<std::string>{""});
    EXPECT_TRUE(Window().IsModified());
}

TEST_F(PlayListWindowTest, InsertCommandsAddTheirElementsBeforeTheSelectedLineAndSelectThem) {
    OpenWindow({});
    Take().Mark().Set(8000, 16000);
    Window().InsertSegment();
    EXPECT_EQ(Window().SelectedLine(), 0);  // the new element
    Window().SelectLine(1);
    Window().InsertKeyWait();
    EXPECT_EQ(Window().SelectedLine(), 1);
    Window().InsertPause();
    EXPECT_EQ(Window().SelectedLine(), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"00:00:01:00" + kBlanks + "00:00:02:00" + kBlanks + "00:00:01:00" +
                                                     kBlanks + "00:00:01:00" + kBlanks + "001" + kBlanks,
                                                 "Pause for 1000 ms", "Wait for keypress", ""}));
    EXPECT_EQ(Window().StatusLine().Text(), "Playlist contains 3 elements");
    EXPECT_TRUE(Window().IsModified());
    // Insert (the key) inserts a segment of the mark; with no mark it has length 0 at the cursor.
    Take().Mark().Set(4000, 4000);
    QTest::keyClick(&Window().ListBox(), Qt::Key_Insert);
    const std::string emptySegment = "00:00:00:50" + kBlanks + "00:00:00:50" + kBlanks + "00:00:00:00";
    EXPECT_EQ(Lines()[1].substr(0, emptySegment.size()), emptySegment);
    EXPECT_EQ(Window().SelectedLine(), 1);
    // Delete (the key, which also is the menu's Delete) takes the selected one away again.
    QTest::keyClick(&Window().ListBox(), Qt::Key_Delete);
    EXPECT_EQ(Lines()[1], "Pause for 1000 ms");
    EXPECT_EQ(Lines()[2], "Wait for keypress");
    EXPECT_EQ(Window().SelectedLine(), 1);
    EXPECT_EQ(Window().StatusLine().Text(), "Playlist contains 3 elements");
}

TEST_F(PlayListWindowTest, ALoadedPlaylistIsSelectedAtItsStartAndNotModified) {
    TPlayList list;
    AddSegment(list, 0, 8000, 12);
    AddKeyWait(list);
    OpenWindow(list);
    EXPECT_EQ(Window().SelectedLine(), 0);
    EXPECT_FALSE(Window().IsModified());
    // One pass in the Duration column, all twelve in Total.
    EXPECT_EQ(Lines()[0], "00:00:00:00" + kBlanks + "00:00:01:00" + kBlanks + "00:00:01:00" + kBlanks +
                              "00:00:12:00" + kBlanks + "012" + kBlanks);
    EXPECT_EQ(Window().StatusLine().Text(), "Playlist contains 2 elements");
}

struct TLoopsCase {
    const char* typed;
    const char* shown;  // the Loops column afterwards
};

TEST_F(PlayListWindowTest, SegmentDialogStoresItsValues) {
    const TLoopsCase cases[] = {{"12", "012"}, {"0", "001"}, {"1500", "150"}, {"", "001"}};
    for (const TLoopsCase& c : cases) {
        SCOPED_TRACE(c.typed);
        TPlayList list;
        AddSegment(list, 0, 800);
        OpenWindow(list);
        WhenModal([&c](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), "SEGMENTDIALOG");
            EXPECT_EQ(dialog->windowTitle(), "Change Segment Settings");
            auto* loops = FindControl<QLineEdit>(dialog, 101);
            EXPECT_EQ(loops->text(), "1");
            loops->setText(c.typed);
            FindControl<QScrollBar>(dialog, 102)->setValue(40);
            FindControl<QScrollBar>(dialog, 103)->setValue(10);
            FindControl<QLineEdit>(dialog, 100)->setText(QString(70, 'c'));
            ClickControl(dialog, 1);
        });
        QTest::keyClick(&Window().ListBox(), Qt::Key_Return);
        const auto& segment = dynamic_cast<const TSegment&>(*Window().List().ElementAt(0));
        EXPECT_EQ(segment.Volume(), 40);
        EXPECT_EQ(segment.Pan(), 10);
        EXPECT_EQ(segment.Comment(), std::string(63, 'c'));
        EXPECT_EQ(Lines()[0].substr(4 * (11 + 10), 3), c.shown);
        EXPECT_TRUE(Window().IsModified());
    }
}

TEST_F(PlayListWindowTest, SegmentDialogCentresThePanAndCancelKeepsTheSegment) {
    TPlayList list;
    AddSegment(list, 0, 800, 5, 70, 20);
    OpenWindow(list);
    WhenModal([](QWidget* dialog) {
        ClickControl(dialog, 104);
        EXPECT_EQ(FindControl<QScrollBar>(dialog, 103)->value(), 50);
        FindControl<QLineEdit>(dialog, 101)->setText("9");
        ClickControl(dialog, 2);
    });
    Window().EditSelected();
    const auto& segment = dynamic_cast<const TSegment&>(*Window().List().ElementAt(0));
    EXPECT_EQ(segment.Loops(), 5);
    EXPECT_EQ(segment.Pan(), 20);
    EXPECT_TRUE(Window().IsModified());  // even after Cancel
}

TEST_F(PlayListWindowTest, PauseDialogSetsTheDelayAndAKeyWaitHasNone) {
    TPlayList list;
    AddPause(list, 1000);
    AddKeyWait(list);
    OpenWindow(list);
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "PAUSEDIALOG");
        auto* delay = FindControl<QLineEdit>(dialog, 100);
        EXPECT_EQ(delay->text(), "1000");
        delay->setText("70000");
        ClickControl(dialog, 1);
    });
    Window().EditSelected();
    EXPECT_EQ(Lines()[0], "Pause for 70000 ms");
    Window().SelectLine(1);
    Window().EditSelected();  // no dialog: a modal one would never be answered
    Window().SelectLine(2);
    Window().EditSelected();  // the empty last line
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(PlayListWindowTest, SavingAsAudioRendersAndLeavesTheListModified) {
    OpenWindow({});
    Take().Mark().Set(100, 300);
    Window().InsertSegment();
    Window().InsertPause();
    const fs::path wave = Dir() / "list.wav";
    SaveAs(Window(), 800, wave);
    EXPECT_EQ(ReadFileBytes(wave).size(), kWaveHeaderBytes + (200 + kRate) * 4);
    EXPECT_TRUE(Window().IsModified());
    EXPECT_EQ(Window().StatusLine().Text(), "Playlist contains 2 elements");
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{});
}

TEST_F(PlayListWindowTest, SavingAsAListClearsModifiedAndAsksBeforeOverwriting) {
    OpenWindow({});
    Window().InsertKeyWait();
    const fs::path file = Dir() / "saved.PLF";
    SaveAs(Window(), 801, file);
    EXPECT_FALSE(Window().IsModified());
    EXPECT_EQ(ReadFileBytes(file).size(), 10u + 10u);

    Window().InsertKeyWait();
    AppTestContext().answers = {TAnswer::No};
    SaveAs(Window(), 801, file);
    EXPECT_EQ(ReadFileBytes(file).size(), 20u);  // declined: unchanged
    EXPECT_TRUE(Window().IsModified());
    AppTestContext().answers = {TAnswer::Yes};
    SaveAs(Window(), 801, file);
    EXPECT_EQ(ReadFileBytes(file).size(), 30u);
    EXPECT_TRUE(AppTestContext().answers.empty());
}

TEST_F(PlayListWindowTest, CancelInTheSaveDialogWritesNothing) {
    OpenWindow({});
    Window().InsertKeyWait();
    const auto listing = [this] {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(Dir())) names.push_back(entry.path());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<fs::path> before = listing();
    WhenModal([](QWidget* dialog) { ClickControl(dialog, 2); });
    Window().Save();
    EXPECT_TRUE(Window().IsModified());
    EXPECT_EQ(listing(), before);
}

TEST_F(PlayListWindowTest, ClosingAModifiedListAnsweredNoDiscardsIt) {
    OpenWindow({});
    Window().InsertKeyWait();
    AppTestContext().answers = {TAnswer::No};
    EXPECT_TRUE(Window().close());
    EXPECT_TRUE(AppTestContext().answers.empty());  // asked once, nothing more
}

TEST_F(PlayListWindowTest, ItIsOfThePlaylistKind) {
    OpenWindow({});
    EXPECT_EQ(Window().MenuInputs().kind, TWindowKind::Playlist);
}

// While the take has its playlist window, the take's 404 and 405 are greyed.
TEST_F(PlayListWindowTest, ThePlaylistCommandsAreGreyedWhileTheWindowLives) {
    TMainFrame frame(AppTestContext(), Parts());
    const auto enabled = [&](TCommand command) {
        frame.ApplyMenuState(ComputeMenuState(SampleMenuInputs(Take(), nullptr, Take().HasPlaylistWindow())));
        return frame.Action(command)->isEnabled();
    };
    ASSERT_TRUE(enabled(TCommand::NewPlaylist));
    {
        TPlayListWindow window(Take(), QStringLiteral("Playlist - T"), program_.devices, 0, program_.playlistEvents);
        EXPECT_TRUE(Take().HasPlaylistWindow());
        EXPECT_FALSE(enabled(TCommand::NewPlaylist));
        EXPECT_FALSE(enabled(TCommand::OpenPlaylist));
    }
    EXPECT_FALSE(Take().HasPlaylistWindow());
    EXPECT_TRUE(enabled(TCommand::NewPlaylist));
    EXPECT_TRUE(enabled(TCommand::OpenPlaylist));
}

TEST_F(PlayListWindowTest, ButtonsSitInTheirRowWithTheirPictures) {
    OpenWindow({});
    const int xs[] = {7, 41, 75, 109, 163, 197, 231, 265};
    for (int b = 0; b < 8; ++b) {
        SCOPED_TRACE(400 + b);
        auto* button = FindControl<TPlayListButton>(&Window(), 400 + b);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), QRect(xs[b], 3, 32, 20));
        for (int offset : {1000, 3000, 4000}) EXPECT_FALSE(LoadPlayListPicture(400 + b + offset).isNull()) << offset;
    }
    // The pressed picture differs from the up one.
    EXPECT_NE(LoadPlayListPicture(1401).toImage(), LoadPlayListPicture(3401).toImage());
}

TEST_F(PlayListWindowTest, TheListFillsTheWindowBelowTheButtonsWithColumnsAsWideAsTheirTexts) {
    TPlayList list;
    AddSegment(list, 0, 8000, 12);
    dynamic_cast<TSegment*>(list.ElementAt(0))->SetComment("A comment wider than its heading");
    AddPause(list, 250);
    OpenWindow(list);
    Window().resize(500, 300);
    EXPECT_EQ(Window().ListBox().geometry(), QRect(9, 27, 500 - 18, 300 - 27 - 30));
    EXPECT_EQ(Window().minimumSize(), QSize(300, 200));
    const QHeaderView& header = *Window().ListBox().header();
    QStringList headings;
    for (int column = 0; column < 6; ++column) headings << Window().ListBox().headerItem()->text(column);
    EXPECT_EQ(headings, QStringList({"From (SMPTE)", "To (SMPTE)", "Duration (SMPTE)", "Total (SMPTE)", "Loops", "Comments"}));
    for (int column = 0; column < 5; ++column) {
        EXPECT_GE(header.sectionSize(column), Window().ListBox().ColumnContentWidth(column)) << column;
        EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column)) << column;
    }
    // The window made by Open is wide enough for every column where the area has room.
    QMdiArea area;
    area.resize(780, 500);
    area.show();
    TPlayListWindow* opened = TPlayListWindow::Open(area, Take(), QStringLiteral("take.wav"), program_.devices, 0,
                                                    program_.playlistEvents, Dir() / "list.plf");
    EXPECT_GE(opened->width(), opened->ContentWidth());
    EXPECT_TRUE(QRect(QPoint(0, 0), area.viewport()->size()).contains(opened->parentWidget()->geometry()));
    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

namespace {

TEST_F(PlayListWindowTest, OpenMakesTheActiveChildOfTheTakeAndLoadsTheFile) {
    TPlayList list;
    AddPause(list, 250);
    const fs::path file = Dir() / "open.plf";
    ASSERT_TRUE(SavePlayList(AppTestContext(), list, file));
    QMdiArea area;
    area.show();
    TPlayListWindow* window = TPlayListWindow::Open(area, Take(), QStringLiteral("take.wav"), program_.devices, 0,
                                                    program_.playlistEvents, file);
    EXPECT_EQ(window->windowTitle(), "Playlist - take.wav");
    EXPECT_EQ(area.activeSubWindow()->widget(), window);
    EXPECT_EQ(window->List().Count(), 1);
    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Take().HasPlaylistWindow());
}

TEST_F(PlayListWindowTest, AFileThatIsNoPlaylistLeavesTheWindowEmpty) {
    const fs::path file = Dir() / "bad.plf";
    WriteFileBytes(file, {'N', 'O', 'T', 'A', 'L', 'I', 'S', 'T', 0, 0});
    TPlayListWindow window(Take(), QStringLiteral("Playlist - T"), program_.devices, 0, program_.playlistEvents, file);
    EXPECT_EQ(window.List().Count(), 0);
    EXPECT_EQ(window.ListBox().count(), 1);
    ASSERT_EQ(AppTestContext().errors.size(), 1u);
    EXPECT_NE(AppTestContext().errors[0].find(" is not a valid playlist file."), std::string::npos);
}

}  // namespace
