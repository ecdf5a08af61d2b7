#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <functional>

#include "core/sample.h"
#include "view/settings.h"
#include "core/undo_store.h"
#include "sample_window_fixture.h"

namespace fs = std::filesystem;

namespace {

const TPcmFormat kStereo = TPcmFormat::Make(44100, 16, 2);

class SampleWindowCommandTest : public TSampleWindowTest {
protected:
    TSampleWindow& OpenMarked() {
        TSampleWindow& window = Open(kStereo, RampSamples(4000, 2));
        window.Take().Mark().Push(1000, 2000);
        return window;
    }
    // Copies frames 0 … 100 so the clipboard flag is set.
    void FillClipboard(TSampleWindow& window) {
        window.Take().Mark().Push(0, 100);
        window.HandleCommand(TCommand::Copy);
        // Lets the pending events run first, since the flag may only be read once the clipboard
        // change has been handled.
        QCoreApplication::processEvents();
        // ASSERT_TRUE leaves only this helper: on a failure the mark stays at 0 to 100 and the
        // calling test goes on.
        ASSERT_TRUE(window.Take().ClipboardFlag());
        window.Take().Mark().Push(1000, 2000);
    }
};

// Runs action on the next file dialog: chooses path, or cancels when empty.
void ChooseFile(const fs::path& path) {
    // Must be called before the command that opens the dialog. The path is captured by value
    // because the handler runs after ChooseFile has returned.
    WhenModal([path](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        if (path.empty()) {
            files->reject();
            return;
        }
        // Typed into the name field, as the user would.
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path.string()));
        // accept() is protected in QFileDialog but public in QDialog, hence the cast; the call is
        // virtual and still runs the file dialog's own version.
        static_cast<QDialog*>(files)->accept();
        // A file dialog that does not take the name stays open, and the command would go on
        // waiting in it; the message shows what was selected.
        EXPECT_FALSE(files->isVisible()) << files->selectedFiles().join(",").toStdString();
    });
}

struct TEditCase {
    uint16_t command;
    const char* undoName;
    uint32_t lengthAfter;  // of the 4000-frame take with 1000 … 2000 marked
    bool needsClipboard;
};

// Joins the window fixture with the parameter, so that each TEditCase below runs as a test of its
// own.
class EditCommandTest : public SampleWindowCommandTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(EditCommandTest, RefusedWhileBusyElseSavesItsUndoName) {
    const TEditCase& c = GetParam();
    TSampleWindow& window = OpenMarked();
    if (c.needsClipboard) FillClipboard(window);
    // Busy (here: computing a display) refuses the command silently.
    window.Take().PushActivity(kActivityReading);
    // Tried with a mark, and where needed a filled clipboard, already in place, so the activity is
    // the one thing that can refuse the command. The same call after PopActivity has to work.
    window.HandleCommand(TCommand(c.command));
    EXPECT_EQ(window.Take().Length(), 4000u);
    EXPECT_FALSE(window.UndoStore().Available());
    window.Take().PopActivity();

    window.HandleCommand(TCommand(c.command));
    EXPECT_EQ(window.Take().Length(), c.lengthAfter);
    EXPECT_EQ(window.UndoStore().OperationName(), c.undoName);
    EXPECT_TRUE(AppTestContext().errors.empty());
    window.HandleCommand(TCommand::Undo);
    EXPECT_EQ(window.Take().Length(), 4000u);
}

// Cut and Delete take out the 1000 marked frames: 4000 − 1000 = 3000. Paste inserts the 100 frames
// from FillClipboard and keeps the marked ones: 4000 + 100 = 4100. Mute leaves the length alone,
// so its undo name is what shows that it ran.
INSTANTIATE_TEST_SUITE_P(Commands, EditCommandTest,
                         ::testing::Values(TEditCase{24320, "Cut", 3000, false}, TEditCase{24323, "Delete", 3000, false},
                                           TEditCase{24324, "Mute", 4000, false},
                                           TEditCase{24322, "Paste", 4100, true}));

TEST_F(SampleWindowCommandTest, PasteNeedsWaveDataOnTheClipboard) {
    TSampleWindow& window = OpenMarked();
    // Cleared by hand, so the result does not depend on what the clipboard held before the test.
    window.Take().SetClipboardFlag(false);
    window.HandleCommand(TCommand::Paste);
    EXPECT_EQ(window.Take().Length(), 4000u);
    EXPECT_FALSE(window.UndoStore().Available());
}

TEST_F(SampleWindowCommandTest, CopyIsRefusedOnlyWhileTheTakeChanges) {
    TSampleWindow& window = OpenMarked();
    window.Take().SetClipboardFlag(false);
    // kActivityProcessing refuses Copy, while kActivityReading below lets it through. The edit
    // commands tested above are refused under kActivityReading as well.
    window.Take().PushActivity(kActivityProcessing);
    window.HandleCommand(TCommand::Copy);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.Take().ClipboardFlag());
    window.Take().PopActivity();
    // Playing or computing a display does not change the take.
    window.Take().PushActivity(kActivityReading);
    window.HandleCommand(TCommand::Copy);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.Take().ClipboardFlag());
    window.Take().PopActivity();
}

TEST_F(SampleWindowCommandTest, CutWithNothingMarkedSaysSo) {
    TSampleWindow& window = OpenMarked();
    // A mark that ends where it starts has length 0. Cut reports it, and Delete must leave the
    // take unchanged too.
    window.Take().Mark().Push(1500, 1500);
    window.HandleCommand(TCommand::Cut);
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"Cannot cut entire take"});
    window.HandleCommand(TCommand::Delete);
    EXPECT_EQ(window.Take().Length(), 4000u);
}

TEST_F(SampleWindowCommandTest, CuttingEverythingShowsNothingIsSampled) {
    TSampleWindow& window = OpenMarked();
    window.HandleCommand(TCommand::MarkAll);
    // Cut also has to put the 4000 frames on the clipboard, as the Paste below has no other
    // source.
    window.HandleCommand(TCommand::Cut);
    EXPECT_TRUE(window.Take().IsEmpty());
    EXPECT_EQ(window.InfoLine().Text(), "Nothing is sampled");
    EXPECT_EQ(window.View().RulerHeight(), 0);
    // Pasting it back: mark and view cover the take, the pasted data and the
    // one frame an empty take keeps.
    window.HandleCommand(TCommand::Paste);
    EXPECT_FALSE(window.Take().IsEmpty());
    EXPECT_EQ(window.Take().Length(), 4001u);
    EXPECT_EQ(window.Take().Mark().To(), 4001u);
    EXPECT_EQ(window.View().View().To(), 4001u);
    EXPECT_EQ(window.View().RulerHeight(), 25);
}

TEST_F(SampleWindowCommandTest, ViewPreviousStepsBackFortyEightTimesAfterSixtyViews) {
    TSampleWindow& window = Open(kStereo, std::vector<int16_t>(2 * 10000, 0));
    for (uint32_t i = 0; i < 60; ++i) {
        // Each mark starts one frame later than the last, so two neighbouring views never share a
        // start and every real step back shows as a change of From().
        window.Take().Mark().Push(i, 5000 + i);
        window.HandleCommand(TCommand::ViewMarked);
    }
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        const uint32_t from = window.View().View().From();
        window.HandleCommand(TCommand::ViewPrevious);
        if (window.View().View().From() != from) ++steps;
    }
    // The history is 48 views deep. The last view starts at frame 59, 48 single steps back lead to
    // 11, and the remaining 12 commands find nothing and leave the view alone.
    EXPECT_EQ(steps, 48);
}

TEST_F(SampleWindowCommandTest, ViewMarkedNeedsAMark) {
    TSampleWindow& window = OpenMarked();
    window.Take().Mark().Push(5, 5);
    window.HandleCommand(TCommand::ViewMarked);
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"No area is marked."});
}

TEST_F(SampleWindowCommandTest, SaveAsCancelledKeepsTheName) {
    TSampleWindow& window = OpenMarked();
    const fs::path name = window.FileName();
    ChooseFile({});
    window.HandleCommand(TCommand::SaveAs);
    EXPECT_EQ(window.FileName(), name);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("take.wav"));
}

TEST_F(SampleWindowCommandTest, SaveAsWritesTheTakeUnderTheFilesOwnName) {
    TSampleWindow& window = OpenMarked();
    window.HandleCommand(TCommand::Mute);
    ASSERT_TRUE(window.Take().IsModified());
    const fs::path target = *dir_ / "Mixed Case.wav";
    ChooseFile(target);
    window.HandleCommand(TCommand::SaveAs);
    EXPECT_EQ(window.FileName(), target);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Mixed Case.wav"));
    EXPECT_FALSE(window.Take().IsModified());
    // The 44 bytes are the header, the 16000 are 4000 frames of 4 bytes; Mute did not change the
    // length.
    EXPECT_EQ(ReadFileBytes(target).size(), 44u + 16000u);
    // Choosing it again asks before overwriting; No keeps everything.
    ChooseFile(target);
    AppTestContext().answers = {TAnswer::No};
    window.HandleCommand(TCommand::SaveAs);
    EXPECT_EQ(window.FileName(), target);
}

TEST_F(SampleWindowCommandTest, SaveFailureKeepsTheTakeModifiedAndTheWindowOpen) {
    TSampleWindow& window = Open(kStereo, RampSamples(4000, 2), 621, 300, "gone/take.wav");
    window.HandleCommand(TCommand::Mute);
    // The take was opened from this directory. With it gone, Save has no place to write its file.
    fs::remove_all(*dir_ / "gone");
    window.HandleCommand(TCommand::Save);
    EXPECT_FALSE(AppTestContext().errors.empty());
    EXPECT_TRUE(window.Take().IsModified());
    // Closing asks again; Yes fails to save once more and the window stays.
    AppTestContext().answers = {TAnswer::Yes};
    EXPECT_FALSE(window.close());
    // The queue is empty again, which shows that close() did ask and used the Yes. After that
    // Cancel keeps the window open, and only No closes it with the changes dropped.
    EXPECT_TRUE(AppTestContext().answers.empty());
    AppTestContext().answers = {TAnswer::Cancel};
    EXPECT_FALSE(window.close());
    AppTestContext().answers = {TAnswer::No};
    EXPECT_TRUE(window.close());
}

TEST_F(SampleWindowCommandTest, CopyToFileAndPasteFromFile) {
    TSampleWindow& window = OpenMarked();
    const fs::path copy = *dir_ / "Part.wav";
    ChooseFile(copy);
    window.HandleCommand(TCommand::CopyToFile);
    const std::vector<int16_t> all = RampSamples(4000, 2);
    // The marked frames 1000 to 2000 are samples 2000 to 4000 in the interleaved ramp.
    EXPECT_EQ(ReadFileBytes(copy),
              MakeWaveImage(kStereo, std::vector<int16_t>(all.begin() + 2000, all.begin() + 4000)));
    // An existing target: the question names the file as it is spelled.
    ChooseFile(copy);
    window.HandleCommand(TCommand::CopyToFile);
    EXPECT_TRUE(AppTestContext().errors.empty());

    // An empty mark at 0 makes this a pure insertion: the 1000 frames of the copy bring the take
    // from 4000 to 5000.
    window.Take().Mark().Push(0, 0);
    ChooseFile(copy);
    window.HandleCommand(TCommand::PasteFromFile);
    EXPECT_EQ(window.Take().Length(), 5000u);
    EXPECT_EQ(window.UndoStore().OperationName(), "Paste from File");

    ChooseFile(*dir_ / "Missing.wav");
    window.HandleCommand(TCommand::PasteFromFile);
    // Comparing the whole list also shows that none of the earlier steps reported an error.
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"Missing.wav does not exist."});
}

// Window commands that hand every command to a function of the test.
class TScriptedCommands : public TWindowCommands {
public:
    // Calling an empty std::function throws, so a test must set each of these two that its
    // commands will reach.
    std::function<bool(TSampleWindow&, TCommand)> run;
    std::function<bool(double&, double&)> mixLevels;
    bool Run(TSampleWindow& window, TCommand command) override { return run(window, command); }
    bool AskMixLevels(TSampleWindow&, double& takeVolume, double& clipboardVolume) override {
        return mixLevels(takeVolume, clipboardVolume);
    }
};

TEST_F(SampleWindowCommandTest, OtherCommandsGoToTheHandler) {
    std::vector<uint16_t> seen;
    TScriptedCommands commands;
    commands.run = [&](TSampleWindow&, TCommand command) {
        seen.push_back(uint16_t(command));
        // The result travels back through HandleCommand: true for the four numbers in the loop,
        // false for Spectrum, which is the 602 at the end of the list.
        return command != TCommand::Spectrum;
    };
    program_.commands.use = &commands;
    TSampleWindow& window = OpenMarked();
    for (uint16_t command : {206, 503, 601, 404}) EXPECT_TRUE(window.HandleCommand(TCommand(command)));
    EXPECT_FALSE(window.HandleCommand(TCommand::Spectrum));
    EXPECT_EQ(seen, (std::vector<uint16_t>{206, 503, 601, 404, 602}));
}

TEST_F(SampleWindowCommandTest, MixAsksItsLevelsThenMixes) {
    TScriptedCommands commands;
    // The levels are passed by reference, so the function hands them back by writing them; true
    // lets the mix go ahead. run stays unset because the window handles Mix itself and asks only
    // for the levels.
    commands.mixLevels = [](double& a, double& b) {
        a = 0.5;
        b = 0.5;
        return true;
    };
    program_.commands.use = &commands;
    TSampleWindow& window = OpenMarked();
    FillClipboard(window);
    window.HandleCommand(TCommand::Mix);
    EXPECT_EQ(window.UndoStore().OperationName(), "Mix");
}

// For tests that need the whole frame around the window: its MDI area, its menu actions or its own
// RunCommand.
class SampleWindowFrameTest : public TFrameTest {};

TEST_F(SampleWindowFrameTest, ClosingDuringAnOperationWaitsUntilItReturns) {
    TTempDir dir;
    WriteFileBytes(dir / "busy.wav", MakeWaveImage(kStereo, RampSamples(1000, 2)));
    ASSERT_TRUE(Frame().OpenFile(dir / "busy.wav"));
    QPointer<TSampleWindow> window = Frame().SampleWindows().front();
    bool aliveAtTheEnd = false;
    int16_t halt = 0;
    TScriptedCommands commands;
    commands.run = [&](TSampleWindow& w, TCommand) {
        w.Take().PushActivity(kActivityProcessing);
        Frame().MdiArea().closeAllSubWindows();
        halt = AppTestContext().HaltRequest();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAtTheEnd = !window.isNull();
        w.Take().PopActivity();
        return true;
    };
    program_.commands.use = &commands;
    window->HandleCommand(TCommand::ExternalEffect);
    EXPECT_TRUE(aliveAtTheEnd);
    EXPECT_EQ(halt, window->Take().TakeNumber());
    AppTestContext().RequestHalt(0);
    for (int i = 0; i < 10 && window; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
}

TEST_F(SampleWindowFrameTest, ZoomCommandFlipsTheToggleAndTheMenuCheck) {
    TTempDir dir;
    WriteFileBytes(dir / "zoom.wav", MakeWaveImage(kStereo, RampSamples(1000, 2)));
    ASSERT_TRUE(Frame().OpenFile(dir / "zoom.wav"));
    TSampleWindow* window = Frame().SampleWindows().front();
    Frame().RunCommand(TCommand::Zoom);
    EXPECT_TRUE(window->View().ZoomDown());
    EXPECT_TRUE(Frame().Action(TCommand::Zoom)->isChecked());
    // The command is a toggle, so the second run has to take the check mark off again.
    Frame().RunCommand(TCommand::Zoom);
    EXPECT_FALSE(Frame().Action(TCommand::Zoom)->isChecked());
}

}  // namespace

namespace {

TEST_F(SampleWindowFrameTest, SavingANewTakeAsksForItsName) {
    NewTake();
    TSampleWindow* window = Frame().SampleWindows().front();
    QString caption;
    WhenModal([&](QWidget* dialog) {
        caption = dialog->windowTitle();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    Frame().RunCommand(TCommand::Save);
    EXPECT_EQ(caption, QStringLiteral("Save As"));
    EXPECT_TRUE(window->FileName().empty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("TAKE1"));
}

TEST_F(SampleWindowCommandTest, AllButtonViewsEverythingInZoomModeElseMarksEverything) {
    TSampleWindow& window = Open(kStereo, std::vector<int16_t>(2 * 30 * 44100, 0));
    window.Take().Mark().Push(10, 20);
    auto* all = window.findChild<QAbstractButton*>(QStringLiteral("id207"));
    auto* zoom = window.findChild<QAbstractButton*>(QStringLiteral("id206"));
    // While the take is being changed the button does nothing unless zooming.
    window.Take().PushActivity(kActivityProcessing);
    QTest::mouseClick(all, Qt::LeftButton);
    // The click had no effect: the mark is still the 10 frames from 10 to 20. Once the activity is
    // off, the same click marks all 30 × 44100 = 1323000 frames.
    EXPECT_EQ(window.Take().Mark().Length(), 10u);
    window.Take().PopActivity();
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(window.Take().Mark().Length(), 30u * 44100);
    QTest::mouseClick(zoom, Qt::LeftButton);
    ASSERT_TRUE(window.View().ZoomDown());
    // In zoom mode the button changes only the view and not the mark, so it has to work even while
    // the take is being processed.
    window.Take().PushActivity(kActivityProcessing);
    QTest::mouseClick(all, Qt::LeftButton);
    window.Take().PopActivity();
    EXPECT_EQ(window.View().View().Length(), 30u * 44100);
}

}  // namespace
