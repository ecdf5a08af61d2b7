#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "widgets/control_names.h"
#include "widgets/qt_status_line.h"
#include "app/menu_bar.h"
#include "app/sample_window.h"
#include "app/status_strip.h"
#include "app_test_support.h"
#include "core/profile.h"
#include "core/sample.h"
#include "core/take_recovery.h"
#include "core/temp_dir.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using TFrameCommandTest = TFrameTest;

// A short 16-bit stereo WAVE file.
fs::path WriteWave(const fs::path& path) {
    // RampSamples() gives known values, which lets a later check tell where a sample has moved to.
    WriteFileBytes(path, MakeWaveImage(TPcmFormat::Make(22050, 16, 2), RampSamples(100, 2)));
    return path;
}

QStringList Titles(TMainFrame& frame) {
    QStringList titles;
    for (QMdiSubWindow* sub : frame.MdiArea().subWindowList()) titles << sub->windowTitle();
    return titles;
}

TEST_F(TFrameCommandTest, FrameStartsWithCaptionAndIdleText) {
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Tamsora"));
    EXPECT_EQ(Frame().StatusLine().Text(), "Tamsora");
    EXPECT_EQ(ActiveKind(Frame()), TWindowKind::None);
}

TEST_F(TFrameCommandTest, CancelledNewStillCountsTitles) {
    for (int i = 0; i < 2; ++i) {
        // The handler has to be set again in each pass, before NewFile() opens its dialog. Control
        // 2 cancels and control 1 accepts.
        WhenModal([](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("NEWDIALOG"));
            ClickControl(dialog, 2);
        });
        EXPECT_FALSE(Frame().NewFile());
        EXPECT_EQ(Frame().StatusLine().Text(), "Tamsora");
    }
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    NewTake();
    // Two cancelled dialogs have used up the numbers 1 and 2, so the first take that gets a window
    // is TAKE3.
    EXPECT_EQ(Titles(Frame()), QStringList({"TAKE3"}));
    EXPECT_EQ(Frame().TakeCounter(), 3);
    EXPECT_EQ(Frame().SampleWindows().size(), 1);
}

TEST_F(TFrameCommandTest, NewProposesTheSettingsAndKeepsTheChoiceInMemory) {
    // These values differ from what the handler chooses below, so both directions are tested:
    // settings to buttons, then buttons to settings.
    Settings().samplingRate = 11025;
    Settings().resolution = 8;
    Settings().stereo = 0;
    WhenModal([this](QWidget* dialog) {
        EXPECT_TRUE(Checked(dialog, 107));
        EXPECT_TRUE(Checked(dialog, 103));
        EXPECT_FALSE(Checked(dialog, 104));
        // The status line has to be read inside the handler, since it shows this text only while
        // the dialog is open.
        EXPECT_EQ(Frame().StatusLine().Text(), "Specify the desired sampling quality");
        ClickControl(dialog, 105);
        ClickControl(dialog, 102);
        ClickControl(dialog, 104);
        ClickControl(dialog, 1);
    });
    ASSERT_TRUE(Frame().NewFile());
    EXPECT_EQ(Settings().samplingRate, 44100u);
    EXPECT_EQ(Settings().resolution, 16);
    EXPECT_EQ(Settings().stereo, 1);
    // Accepting the dialog changes the settings in memory only; closing a sample window is what
    // writes them to the file.
    EXPECT_FALSE(fs::exists(SettingsPath()));
    TSampleWindow* window = Frame().SampleWindows().front();
    EXPECT_EQ(window->Take().Format(), TPcmFormat::Make(44100, 16, 2));
    EXPECT_TRUE(window->Take().IsEmpty());
    EXPECT_TRUE(window->FileName().empty());
}

TEST_F(TFrameCommandTest, OpeningTheSameFileTwiceIsRefused) {
    TTempDir dir;
    const fs::path file = WriteWave(dir / "Take One.wav");
    ASSERT_TRUE(Frame().OpenFile(file));
    EXPECT_EQ(Titles(Frame()), QStringList({"Take One.wav"}));
    TSampleWindow* window = Frame().SampleWindows().front();
    EXPECT_EQ(window->Take().Length(), 100u);
    EXPECT_EQ(ActiveKind(Frame()), TWindowKind::Sample);

    // The same file by another path: through a link and through "..".
    fs::create_symlink(file, dir / "link.wav");
    fs::create_directory(dir / "sub");
    for (const fs::path& other : {dir / "link.wav", dir / "sub" / ".." / "Take One.wav"}) {
        // The list is compared as a whole, so the message from the previous path must go first.
        AppTestContext().errors.clear();
        EXPECT_FALSE(Frame().OpenFile(other));
        EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"A window containing same file is already open."});
    }
    EXPECT_EQ(Frame().SampleWindows().size(), 1);
    // A different file whose name differs only in case is another file here.
    const fs::path upper = WriteWave(dir / "TAKE ONE.WAV");
    // This relies on a file system that tells upper from lower case; elsewhere both names would
    // reach one file.
    EXPECT_TRUE(Frame().OpenFile(upper));
    EXPECT_EQ(Frame().SampleWindows().size(), 2);
}

TEST_F(TFrameCommandTest, OpenStartsInTheDefaultSoundDirectoryOrSaysWhyNot) {
    TTempDir dir;
    Settings().defSoundDir = dir.Path().string();
    QString shown;
    WhenModal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        // Copied out because the dialog is only at hand inside the handler, while the comparison
        // runs after the command has returned.
        shown = files->directory().absolutePath();
        EXPECT_EQ(Frame().StatusLine().Text(), "Specify the file to load");
        files->reject();
    });
    Frame().RunCommand(TCommand::Open);
    EXPECT_EQ(shown, QString::fromStdString(dir.Path().string()));
    EXPECT_TRUE(AppTestContext().errors.empty());
    EXPECT_EQ(Frame().StatusLine().Text(), "Tamsora");

    Settings().defSoundDir = (dir / "no such folder").string();
    // A bad default directory gives a message but does not stop the command, so the file dialog
    // still has to be dismissed.
    WhenModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    Frame().RunCommand(TCommand::Open);
    EXPECT_EQ(AppTestContext().errors,
              std::vector<std::string>{"Cannot change to default directory - " + (dir / "no such folder").string()});
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
}

// The row of the file dialog's list that names the file; waits until the
// dialog has read its folder in the background.
QModelIndex ListRow(QListView& list, const char* name) {
    QModelIndex found;
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        const QModelIndex root = list.rootIndex();
        for (int r = 0; r < list.model()->rowCount(root); ++r)
            if (list.model()->index(r, 0, root).data().toString() == QLatin1String(name))
                found = list.model()->index(r, 0, root);
        return found.isValid();
    })) << name;
    return found;
}

// Clicks the Open button of a file dialog; rejects it when the button does not accept.
void ClickOpen(QWidget* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    // The button waits for the dialog to have read the folder.
    EXPECT_TRUE(WaitUntil([open] {
        QCoreApplication::processEvents();
        return open->isEnabled();
    }));
    QTest::mouseClick(open, Qt::LeftButton);
    if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        qobject_cast<QDialog*>(dialog)->reject();
    }
}

// File > Open takes several files: names typed in quotes, or picked with
// Ctrl+click in the dialog's list.
TEST_F(TFrameCommandTest, OpenTakesSeveralFilesTypedOrPicked) {
    TTempDir dir;
    WriteWave(dir / "one.wav");
    WriteWave(dir / "two.wav");
    WriteWave(dir / "three.wav");
    Settings().defSoundDir = dir.Path().string();
    WhenModal([](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_TRUE(name && list);
        ListRow(*list, "three.wav");
        QTest::keyClicks(name, QStringLiteral("\"one.wav\" \"three.wav\""));
        // The completion list that typing opened goes first, as a click beside it would close it.
        if (name->completer() && name->completer()->popup()->isVisible()) name->completer()->popup()->hide();
        ClickOpen(dialog);
    });
    Frame().RunCommand(TCommand::Open);
    EXPECT_EQ(Titles(Frame()), QStringList({"one.wav", "three.wav"}));

    Frame().MdiArea().closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WhenModal([](QWidget* dialog) {
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        const auto row = [list](const char* name) { return ListRow(*list, name); };
        list->scrollTo(row("two.wav"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row("two.wav")).center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(row("three.wav")).center());
        ClickOpen(dialog);
    });
    Frame().RunCommand(TCommand::Open);
    EXPECT_EQ(Titles(Frame()), QStringList({"two.wav", "three.wav"}));
    EXPECT_TRUE(AppTestContext().errors.empty());
}

TEST_F(TFrameCommandTest, OpeningAMissingFileNamesIt) {
    TTempDir dir;
    EXPECT_FALSE(Frame().OpenFile(dir / "gone.wav"));
    // The message carries the file name alone, without its directory.
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"gone.wav does not exist."});
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    EXPECT_EQ(Frame().StatusLine().Text(), "Tamsora");
}

TEST_F(TFrameCommandTest, CommandLineFileOpensOrGivesItsMessageOnce) {
    TTempDir dir;
    Frame().OpenCommandLineFile(QString::fromStdString((dir / "missing take.wav").string()));
    // The command line has a message of its own, and the exact list shows that the usual "does not
    // exist" text is not added to it.
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"Cannot open the file specified in the command line."});
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());

    const fs::path file = WriteWave(dir / "lower case.wav");
    Frame().OpenCommandLineFile(QString::fromStdString(file.string()));
    EXPECT_EQ(Titles(Frame()), QStringList({"lower case.wav"}));
    // Still the one error from the missing file: the second call added none.
    EXPECT_EQ(AppTestContext().errors.size(), 1u);
}

TEST_F(TFrameCommandTest, HandedOverAndDroppedFilesOpenLikeFileOpen) {
    TTempDir dir;
    const fs::path a = WriteWave(dir / "a.wav");
    const fs::path b = WriteWave(dir / "b.wav");
    Frame().OpenHandedOverFile(QString::fromStdString(a.string()));
    QMimeData data;
    // The first URL is already open and is refused, yet the second one opens: a refused file does
    // not end the loop over the dropped files.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a.string())),
                  QUrl::fromLocalFile(QString::fromStdString(b.string()))});
    Frame().OpenDroppedFiles(data);
    EXPECT_EQ(Titles(Frame()), QStringList({"a.wav", "b.wav"}));
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"A window containing same file is already open."});
}

TEST_F(TFrameCommandTest, MenuHelpTextsFollowTheSelectedItem) {
    QStatusTipEvent tip(QString::fromLatin1(kMenuTable[4].help));
    QCoreApplication::sendEvent(&Frame(), &tip);
    // The two spaces after "section" belong to the menu table's text and have to stay in both
    // places.
    EXPECT_EQ(Frame().StatusLine().Text(), "Copy marked section  to the clipboard");
    // Braces are needed here: with round brackets around QString() this line would declare a
    // function. An empty tip stands for no selected item and brings back the idle text.
    QStatusTipEvent none{QString()};
    QCoreApplication::sendEvent(&Frame(), &none);
    EXPECT_EQ(Frame().StatusLine().Text(), "Tamsora");
    // Hovering an item sends its help text.
    QAction* open = Frame().Action(TCommand::Open);
    open->showStatusText(&Frame());
    EXPECT_EQ(Frame().StatusLine().Text(), "Locate and open a previously recorded recording");
    // Closing a menu brings back the idle text.
    QMenu* file = Frame().Popups().front();
    file->popup(QPoint(0, 0));
    file->hide();
    EXPECT_EQ(Frame().StatusLine().Text(), "Tamsora");
}

TEST_F(TFrameCommandTest, WindowMenuListsTheChildrenAndCloseAllAsksEach) {
    NewTake();
    NewTake();
    QMenu* window = Frame().Popups()[kChildMenuPosition];
    // The list of children is built when the menu is about to show, so the signal is sent by hand
    // and no popup has to open.
    emit window->aboutToShow();
    QStringList texts;
    for (QAction* action : window->actions()) texts << (action->isSeparator() ? "sep" : action->text());
    EXPECT_EQ(texts, QStringList({"&Cascade", "&Tile", "C&lose All", "sep", "&1 TAKE1", "&2 TAKE2"}));
    Frame().RunCommand(TCommand::CloseAll);
    // Deferred deletions wait for an event loop, which this test body does not return to, so they
    // are delivered here before the windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
}

TEST_F(TFrameCommandTest, ClosingASampleWindowWritesTheSettings) {
    NewTake();
    EXPECT_FALSE(fs::exists(SettingsPath()));
    Frame().MdiArea().closeAllSubWindows();
    // The default of 0 makes a missing file or key fail the comparison instead of passing
    // unnoticed.
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "SamplingRate", 0), 44100);
}

TEST_F(TFrameCommandTest, HelpShowsOurPages) {
    Frame().RunCommand(TCommand::HelpIndex);
    QTextBrowser* help = Frame().findChild<QTextBrowser*>(QStringLiteral("helpWindow"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Tamsora Help Index")));
    // The index tells of every command the menus hold today, by its name.
    const QString text = help->toPlainText();
    for (const TPopupMenu& popup : kFullMenu)
        for (const TCommand command : popup.items) {
            if (command == kMenuSeparator) continue;
            const QString name = QString::fromLatin1(FindMenuCommand(command)->text)
                                     .section(QLatin1Char('\t'), 0, 0)
                                     .remove(QLatin1Char('&'))
                                     .remove(QStringLiteral("..."))
                                     .trimmed();
            EXPECT_TRUE(text.contains(name, Qt::CaseInsensitive)) << name.toStdString();
        }
    // And of what the old pages left out.
    for (const char* topic : {"meters", "Monitor input", "Preview", "Normalize", "plug-ins", "History", "recover",
                              "FLAC", "0:01:05.500"})
        EXPECT_TRUE(text.contains(QLatin1String(topic), Qt::CaseInsensitive)) << topic;
    EXPECT_FALSE(text.contains(QStringLiteral("loads a PCM WAVE file")));
    Frame().RunCommand(TCommand::HelpOnHelp);
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Help Contents")));
}

// A file big enough to load in several chunks, each showing its progress.
fs::path WriteLongWave(const fs::path& path, uint32_t frames) {
    // Sixteen-bit stereo takes 4 bytes a frame, so 100000 frames make 400000 bytes of sound and
    // 2000000 frames make 8000000.
    WriteFileBytes(path, MakeWaveImage(TPcmFormat::Make(44100, 16, 2), RampSamples(frames, 2)));
    return path;
}

TEST_F(TFrameCommandTest, TheStatusStripDoesNotKeepTheLoadsProgress) {
    TTempDir dir;
    Frame().OpenCommandLineFile(QString::fromStdString(WriteLongWave(dir / "long.wav", 100000).string()));
    ASSERT_EQ(Frame().SampleWindows().size(), 1);
    EXPECT_EQ(Frame().StatusLine().Text(), "Tamsora");
}

// Escape while an effect runs asks to halt it, whichever window of the frame
// has the keyboard: here another sample window, then the frame itself.
TEST_F(TFrameCommandTest, EscapeInAnyWindowOfTheFrameHaltsTheRunningEffect) {
    TTempDir dir;
    Settings().undo = false;  // storing undo data would take the Escape as its cancel
    AppTestContext().SetPumpInterval(std::chrono::nanoseconds(0));
    ASSERT_TRUE(Frame().OpenFile(WriteLongWave(dir / "long.wav", 2000000)));
    ASSERT_TRUE(Frame().OpenFile(WriteWave(dir / "short.wav")));
    TSampleWindow* busy = Frame().SampleWindows()[0];
    TSampleWindow* other = Frame().SampleWindows()[1];
    busy->HandleCommand(TCommand::MarkAll);
    ASSERT_EQ(Frame().ActiveSampleWindow(), other);
    for (QWidget* receiver : {static_cast<QWidget*>(other), static_cast<QWidget*>(&Frame())}) {
        AppTestContext().questions.clear();
        AppTestContext().answers = {TAnswer::Yes};
        QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        busy->HandleCommand(TCommand::Reverse);
        EXPECT_EQ(AppTestContext().questions, std::vector<std::string>{"Halt all active tasks processing this take ?"});
        EXPECT_EQ(busy->Take().Activity(), kActivityIdle);
        // Halted at its first progress point: the end of the take is not at its start yet.
        EXPECT_NE(TakeSamples(busy->Take())[0], RampSamples(2000000, 2)[2 * 1999999]);
    }
    AppTestContext().SetPumpInterval(std::chrono::milliseconds(15));
}

// A signal that ends the program keeps the take with unsaved changes for
// recovery, header made right, and removes the other take's files.
TEST_F(TFrameCommandTest, ASignalKeepsOnlyTakesWithUnsavedChanges) {
    TTempDir dir;
    const fs::path temporary = PrivateTempDir(Settings().temporaryDir, AppTestContext());
    ASSERT_TRUE(Frame().OpenFile(WriteWave(dir / "changed.wav")));
    ASSERT_TRUE(Frame().OpenFile(WriteWave(dir / "same.wav")));
    TSampleWindow* changed = Frame().SampleWindows()[0];
    changed->Take().Mark().Set(0, 50);
    changed->HandleCommand(TCommand::Mute);
    const fs::path same = Frame().SampleWindows()[1]->Take().Store().Path();
    Frame().SettleTakesAtExit();
    EXPECT_FALSE(fs::exists(same));
    AppTestContext().answers = {TAnswer::No};  // do not save it
    Frame().MdiArea().closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto orphans = FindOrphanTakes(temporary);
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].Label(), "changed.wav \u2014 unsaved changes");
    EXPECT_EQ(orphans[0].frames, 100u);
    for (const TOrphanTake& orphan : orphans) DiscardOrphanTake(orphan);
}

// The program itself, sent TERM while it shows a take it has not changed:
// it ends with 128 + 15 and leaves no copy to be offered as a crashed take.
TEST(DesktopProgram, TerminatedWithAnUnchangedTakeLeavesNothingBehind) {
    const std::string program = TAMSORA_PROGRAM;
    TTempDir home, scratch, files;
    const fs::path file = WriteLongWave(files / "f.wav", 100000);
    const fs::path temporary = home / "tmp";
    fs::create_directories(temporary);
    fs::create_directories(home / "run");
    // The runtime directory must be open to its owner alone, as the XDG rules ask; this replaces
    // whatever the umask left.
    fs::permissions(home / "run", fs::perms::owner_all);
    const TScopedEnvironment environment({{"TMPDIR", temporary},
                                          {"XDG_CONFIG_HOME", home / "config"},
                                          {"XDG_RUNTIME_DIR", home / "run"}});
    {
        TBackgroundProgram desktop({program, file.string()}, scratch.Path());
        const fs::path take = temporary / ("tamsora-" + std::to_string(::getuid())) / "DATA1.TMP";
        // The signal must not come before the load is over. The state names the source file early
        // or late, so the copy's size has to match as well. With an error code, file_size()
        // returns its largest value for a missing file instead of throwing, which simply does not
        // match.
        const auto loaded = [&] {
            TTakeStateData state;
            std::error_code ec;
            return ReadTakeState(TTakeState::PathFor(take.parent_path(), 1), state) && state.source == file &&
                   fs::file_size(take, ec) == fs::file_size(file);
        };
        // Also ends when the program has exited early, so the failure then shows as a wrong exit
        // code with its error output and not as a timeout.
        ASSERT_TRUE(WaitUntil([&] { return loaded() || !desktop.Running(); }));
        desktop.Signal(SIGTERM);
        const TProgramRun run = desktop.Wait();
        EXPECT_EQ(run.exitCode, 128 + SIGTERM) << run.err;
        // is_empty() throws if the path does not exist, so the user's directory itself has to
        // remain while its files go.
        EXPECT_TRUE(fs::is_empty(take.parent_path()));
    }
}

}  // namespace

namespace {

using TStartPageTest = TFrameTest;

QPushButton* StartButton(TMainFrame& frame, const char* name) {
    return frame.findChild<QWidget*>(QStringLiteral("startPage"))->findChild<QPushButton*>(QString::fromLatin1(name));
}

// The empty frame says what to do, and goes away while a window is open.
TEST_F(TStartPageTest, TheEmptyFrameOffersTheRecentFilesAndComesBackWhenTheLastWindowCloses) {
    TTempDir dir;
    const fs::path file = WriteWave(dir / "song.wav");
    Settings().recentFiles = {file.string(), (dir / "gone.wav").string()};
    SaveSettings(Settings());
    TMainFrame frame(AppTestContext(), Parts());
    frame.show();
    QWidget* page = frame.findChild<QWidget*>(QStringLiteral("startPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->size(), frame.MdiArea().viewport()->size());
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("dropHint"))->text().contains(QStringLiteral("drop a sound file")));
    QStringList recent;
    for (const QPushButton* button : page->findChildren<QPushButton*>(QStringLiteral("recent"))) recent << button->text();
    EXPECT_EQ(recent, (QStringList{"song.wav", "gone.wav"}));
    QTest::mouseClick(page->findChildren<QPushButton*>(QStringLiteral("recent")).front(), Qt::LeftButton);
    ASSERT_EQ(frame.SampleWindows().size(), 1);
    EXPECT_EQ(frame.SampleWindows().front()->FileName(), file);
    EXPECT_FALSE(page->isVisible());
    frame.RunCommand(TCommand::Close);
    QTRY_VERIFY_WITH_TIMEOUT(frame.SampleWindows().isEmpty(), 10000);
    EXPECT_TRUE(page->isVisible());
    AppTestContext().SetFrame(&Frame());
}

// Start Recording and Monitor Input each open a new take in the settings'
// format and give it their command; with no input device it says so.
TEST_F(TStartPageTest, RecordingAndMonitoringStartInANewTake) {
    Frame().show();
    for (const char* name : {"startRecording", "monitorInput"}) {
        SCOPED_TRACE(name);
        AppTestContext().errors.clear();
        const qsizetype before = Frame().SampleWindows().size();
        if (before > 0) {
            Frame().RunCommand(TCommand::CloseAll);
            QTRY_VERIFY_WITH_TIMEOUT(Frame().SampleWindows().isEmpty(), 10000);
        }
        QPushButton* button = StartButton(Frame(), name);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(Frame().SampleWindows().size(), 1);
        TSampleWindow& window = *Frame().SampleWindows().front();
        EXPECT_EQ(window.Take().Format().samplesPerSec, uint32_t(Settings().samplingRate));
        EXPECT_EQ(window.Take().Format().channels, Settings().stereo ? 2 : 1);
        EXPECT_FALSE(AppTestContext().errors.empty());  // the frame's test devices have no input
    }
}

}  // namespace
