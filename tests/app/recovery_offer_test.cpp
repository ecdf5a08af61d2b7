#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QTest>
#include <QTreeWidget>

#include "app/main_frame.h"
#include "app/sample_window.h"
#include "app/status_strip.h"
#include "app_test_support.h"
#include "core/file_transfer.h"
#include "core/take_state.h"
#include "core/undo_store.h"
#include "core/temp_dir.h"
#include "core/wave_header.h"
#include "test_support.h"
#include "view/settings.h"
#include "widgets/qt_status_line.h"

namespace {

namespace fs = std::filesystem;

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);
constexpr uint32_t kFrames = 100000;  // loads in several chunks, with progress texts

class RecoveryOfferTest : public TFrameTest {
protected:
    void SetUp() override {
        TFrameTest::SetUp();
        dir_ = PrivateTempDir(Settings().temporaryDir, AppTestContext());
        orphan_ = dir_ / "DATA901.TMP";
        // As a crash leaves it: the header still says 0 bytes.
        auto image = MakeWaveImage(kStereo16, RampSamples(kFrames, 2));
        BuildWaveHeader(image.data(), kStereo16, 0);
        WriteFileBytes(orphan_, image);
    }
    void TearDown() override {
        for (const char* name : {"DATA901.TMP", "undo901-1.tmp", "state901.txt", "DATA902.TMP"}) {
            std::error_code ignored;
            fs::remove(dir_ / name, ignored);
        }
        TFrameTest::TearDown();
    }
    // The orphan's state file: from f.wav, changed or not, with an interrupted
    // operation whose complete undo record saved frames [100, 200) as silence.
    void WriteState(bool changed, const std::string& running) {
        TTakeState state;
        state.Attach(TTakeState::PathFor(dir_, 901));
        state.SetSource("/music/f.wav", "WAVE");
        state.SetChanged(changed);
        state.SetRunning(running);
        if (!running.empty()) {
            TTakeStateData::TUndo undo;
            undo.record.name = running;
            undo.record.from = 100;
            undo.record.spanBack = 100;
            undo.record.lengthBack = kFrames;
            undo.record.inPlace = true;
            undo.record.file = "undo901-1.tmp";
            undo.record.bytes = 400;
            undo.complete = true;
            WriteFileBytes(dir_ / "undo901-1.tmp", std::vector<uint8_t>(400, 0));
            state.SetHistory({}, {}, undo);
        }
        state.Keep();
    }
    bool Left() const { return FileExists(orphan_) || FileExists(TTakeState::PathFor(dir_, 901)); }

    fs::path dir_, orphan_;
};

// Keys as the user types them into the recovery dialog, then what it listed.
QStringList OfferWithKeys(TMainFrame& frame, std::vector<std::pair<int, Qt::KeyboardModifiers>> keys) {
    QStringList listed;
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("RECOVERYDIALOG"));
        const auto* takes = dialog->findChild<QTreeWidget*>(QStringLiteral("takes"));
        for (int i = 0; i < takes->topLevelItemCount(); ++i) {
            QStringList columns;
            for (int c = 0; c < takes->columnCount(); ++c) columns << takes->topLevelItem(i)->text(c);
            listed << columns.join(QStringLiteral(" | "));
        }
        // Keys go where a user's would: to the dialog once it is active and
        // its list has the focus (a slow start, as under the sanitizers,
        // would otherwise send them to a window that is not there yet).
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, 10000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; }, 10000));
        for (const auto& [key, modifiers] : keys) QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    });
    frame.OfferRecoveredTakes();
    return listed;
}

const std::vector<std::pair<int, Qt::KeyboardModifiers>> kEnter = {{Qt::Key_Return, Qt::NoModifier}};

TEST_F(RecoveryOfferTest, RecoverReopensTheTakeAsAnUnsavedCopyNamedByItsSource) {
    WriteState(true, "");
    const QStringList listed = OfferWithKeys(Frame(), kEnter);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].startsWith(QStringLiteral("f.wav | 16-bit stereo, 44100 Hz | 0:00:02.267 | ")))
        << listed[0].toStdString();
    EXPECT_TRUE(listed[0].contains(QDate::currentDate().toString(Qt::ISODate))) << listed[0].toStdString();
    EXPECT_TRUE(AppTestContext().questions.empty());
    ASSERT_EQ(Frame().SampleWindows().size(), 1);
    TSampleWindow* window = Frame().SampleWindows().front();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("f.wav (recovered)*"));
    EXPECT_EQ(TakeSamples(window->Take()), RampSamples(kFrames, 2));
    EXPECT_TRUE(window->Take().IsModified());
    EXPECT_TRUE(window->FileName().empty());
    EXPECT_FALSE(Left());
    // The load's progress texts do not stay in the frame's status strip.
    EXPECT_EQ(Frame().StatusLine().Text(), TStatusStrip::kIdleText);
}

TEST_F(RecoveryOfferTest, ATakeThatNeverHadAFileComesBackNamedLikeANewOne) {
    TTakeState state;
    state.Attach(TTakeState::PathFor(dir_, 901));
    state.SetChanged(true);
    state.Keep();
    NewTake();  // TAKE1
    OfferWithKeys(Frame(), kEnter);
    ASSERT_EQ(Frame().SampleWindows().size(), 2);
    EXPECT_EQ(Frame().SampleWindows().back()->windowTitle(), QStringLiteral("TAKE2 (recovered)*"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("TAKE2 (recovered)* \u2014 Tamsora"));
}

TEST_F(RecoveryOfferTest, DiscardAsksBeforeItDeletesAndLaterKeepsTheTake) {
    WriteState(true, "");
    const std::vector<std::pair<int, Qt::KeyboardModifiers>> discard = {{Qt::Key_D, Qt::AltModifier}};
    AppTestContext().answers = {TAnswer::No};
    OfferWithKeys(Frame(), discard);
    EXPECT_EQ(AppTestContext().questions,
              std::vector<std::string>{"Delete f.wav \u2014 unsaved changes? It cannot be recovered afterwards."});
    EXPECT_TRUE(Left());  // offered again at the next start

    for (const int later : {int(Qt::Key_Escape), int(Qt::Key_L)}) {
        OfferWithKeys(Frame(), {{later, later == Qt::Key_L ? Qt::AltModifier : Qt::NoModifier}});
        EXPECT_TRUE(Frame().SampleWindows().isEmpty());
        EXPECT_TRUE(Left());
    }

    AppTestContext().answers = {TAnswer::Yes};
    OfferWithKeys(Frame(), discard);
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    EXPECT_FALSE(Left());
}

TEST_F(RecoveryOfferTest, EveryTakeIsListedAndAnUncheckedOneStaysForTheNextStart) {
    WriteState(true, "");
    const fs::path second = dir_ / "DATA902.TMP";
    WriteFileBytes(second, MakeWaveImage(kStereo16, RampSamples(1000, 2)));
    // Space unchecks the first row; Enter recovers the other one.
    const QStringList listed =
        OfferWithKeys(Frame(), {{Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}});
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[1].startsWith(QStringLiteral("New take | "))) << listed[1].toStdString();
    ASSERT_EQ(Frame().SampleWindows().size(), 1);
    EXPECT_EQ(Frame().SampleWindows().front()->windowTitle(), QStringLiteral("TAKE1 (recovered)*"));
    EXPECT_TRUE(Left());
    EXPECT_FALSE(FileExists(second));
}

TEST_F(RecoveryOfferTest, AnInterruptedEffectCanBeTakenBack) {
    WriteState(true, "Echo");
    AppTestContext().answers = {TAnswer::Yes};
    const QStringList listed = OfferWithKeys(Frame(), kEnter);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].endsWith(QStringLiteral(" | stopped while Echo ran"))) << listed[0].toStdString();
    EXPECT_EQ(AppTestContext().questions,
              std::vector<std::string>{"f.wav: open it as it was before Echo? No opens it as Echo left it."});
    ASSERT_EQ(Frame().SampleWindows().size(), 1);
    // The saved frames went back in place.
    std::vector<int16_t> before = RampSamples(kFrames, 2);
    std::fill(before.begin() + 200, before.begin() + 400, 0);
    EXPECT_EQ(TakeSamples(Frame().SampleWindows().front()->Take()), before);
    EXPECT_FALSE(Left());
    EXPECT_FALSE(FileExists(dir_ / "undo901-1.tmp"));
    EXPECT_FALSE(Frame().SampleWindows().front()->UndoStore().Available());
}

// Opened as the interrupted effect left it, the take keeps the effect in its
// history: Undo takes it back.
TEST_F(RecoveryOfferTest, AnInterruptedEffectLeftInPlaceIsTheNewestUndo) {
    WriteState(true, "Echo");
    AppTestContext().answers = {TAnswer::No};
    OfferWithKeys(Frame(), kEnter);
    ASSERT_EQ(Frame().SampleWindows().size(), 1);
    TSampleWindow* window = Frame().SampleWindows().front();
    EXPECT_EQ(TakeSamples(window->Take()), RampSamples(kFrames, 2));
    EXPECT_FALSE(Left());
    ASSERT_EQ(window->UndoStore().OperationName(), "Echo");
    window->HandleCommand(TCommand::Undo);
    std::vector<int16_t> before = RampSamples(kFrames, 2);
    std::fill(before.begin() + 200, before.begin() + 400, 0);
    EXPECT_EQ(TakeSamples(window->Take()), before);
}

TEST_F(RecoveryOfferTest, ATakeWithoutUnsavedChangesIsRemovedWithoutAQuestion) {
    WriteState(false, "");
    // No answer is queued, as no question may come: the state file says that nothing was changed,
    // so both files are removed.
    Frame().OfferRecoveredTakes();
    EXPECT_TRUE(AppTestContext().questions.empty());
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    EXPECT_FALSE(Left());
}

}  // namespace
