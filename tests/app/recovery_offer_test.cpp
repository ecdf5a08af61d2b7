#include <gtest/gtest.h>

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
        for (const char* name : {"DATA901.TMP", "undo901-1.tmp", "state901.txt"}) {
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

TEST_F(RecoveryOfferTest, YesReopensTheTakeAsAnUnsavedCopyNamedByItsSource) {
    WriteState(true, "");
    AppTestContext().answers = {TAnswer::Yes};
    Frame().OfferRecoveredTakes();
    ASSERT_EQ(AppTestContext().questions.size(), 1u);
    EXPECT_EQ(AppTestContext().questions[0].rfind("f.wav \u2014 unsaved changes (16-bit stereo, 44100 Hz, ", 0), 0u)
        << AppTestContext().questions[0];
    EXPECT_NE(AppTestContext().questions[0].find("Tamsora stopped before they were saved. Open the take again?"),
              std::string::npos);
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
    AppTestContext().answers = {TAnswer::Yes};
    Frame().OfferRecoveredTakes();
    ASSERT_EQ(Frame().SampleWindows().size(), 2);
    EXPECT_EQ(Frame().SampleWindows().back()->windowTitle(), QStringLiteral("TAKE2 (recovered)*"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("TAKE2 (recovered)* \u2014 Tamsora"));
}

TEST_F(RecoveryOfferTest, NoAsksBeforeItDeletes) {
    WriteState(true, "");
    AppTestContext().answers = {TAnswer::No, TAnswer::No};
    Frame().OfferRecoveredTakes();
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    ASSERT_EQ(AppTestContext().questions.size(), 2u);
    EXPECT_EQ(AppTestContext().questions[1], "Delete f.wav \u2014 unsaved changes? It cannot be recovered afterwards.");
    EXPECT_TRUE(Left());  // offered again at the next start

    AppTestContext().answers = {TAnswer::No, TAnswer::Yes};
    Frame().OfferRecoveredTakes();
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    EXPECT_FALSE(Left());
}

TEST_F(RecoveryOfferTest, AnInterruptedEffectCanBeTakenBack) {
    WriteState(true, "Echo");
    AppTestContext().answers = {TAnswer::Yes, TAnswer::Yes};
    Frame().OfferRecoveredTakes();
    ASSERT_EQ(AppTestContext().questions.size(), 2u);
    EXPECT_NE(AppTestContext().questions[0].find("Tamsora stopped while Echo ran. Open the take again?"),
              std::string::npos);
    EXPECT_EQ(AppTestContext().questions[1], "Open it as it was before Echo? No opens it as Echo left it.");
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
    AppTestContext().answers = {TAnswer::Yes, TAnswer::No};
    Frame().OfferRecoveredTakes();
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
    Frame().OfferRecoveredTakes();
    EXPECT_TRUE(AppTestContext().questions.empty());
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    EXPECT_FALSE(Left());
}

}  // namespace
