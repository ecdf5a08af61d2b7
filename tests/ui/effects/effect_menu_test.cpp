#include <gtest/gtest.h>

#include <QFileDialog>
#include <QSlider>

#include <filesystem>

#include "widgets/control_names.h"
#include "app/sample_window.h"
#include "app_test_support.h"
#include "file_dialog_support.h"
#include "view/menu_table.h"
#include "core/sample.h"
#include "core/undo_store.h"
#include "effects/effect_list.h"
#include "effects/effect_settings.h"
#include "ui/effects/effect_menu.h"
#include "test_support.h"

namespace {

// A take of a frame window, opened from a file, with the kept effect
// settings as at program start.
class TEffectMenuTest : public TFrameTest {
protected:
    void SetUp() override {
        TFrameTest::SetUp();
        samples = RampSamples(30000, 2);
        const auto file = dir / "take.wav";
        WriteFileBytes(file, MakeWaveImage(TPcmFormat::Make(44100, 16, 2), samples));
        ASSERT_TRUE(Frame().OpenFile(file));
        window = Frame().SampleWindows().front();
        window->Take().Mark().Set(1000, 25000);
    }
    TSample& Take() { return window->Take(); }
    bool Run(TCommand command, TEffectUiResult& out) {
        return RunEffectMenuCommand(window, command, program_.effectSettings, Settings(), program_.plugins,
                                    program_.devices, Take(), window->UndoStore(), nullptr, out);
    }
    // Runs the command with its dialog confirmed as shown.
    bool RunConfirmed(TCommand command, const char* templateName, TEffectUiResult& out) {
        bool seen = false;
        WhenModal([&](QWidget* dialog) {
            seen = true;
            EXPECT_EQ(dialog->objectName(), QString::fromLatin1(templateName));
            ClickControl(dialog, 1);
        });
        const bool ran = Run(command, out);
        EXPECT_TRUE(seen);
        return ran;
    }
    QString UndoText() { return Frame().Action(TCommand::Undo)->text(); }

    TTempDir dir;
    std::vector<int16_t> samples;
    TSampleWindow* window = nullptr;
};

TEST_F(TEffectMenuTest, EchoFromTheMenuLeavesItsUndoItemAndUndoRestoresTheBytes) {
    TEffectUiResult out;
    ASSERT_TRUE(RunConfirmed(TCommand::Echo, "ECHODIALOG", out));
    EXPECT_EQ(out.result, TCommandResult::Done);
    EXPECT_EQ(out.repaint, TEffectRepaint::Range);
    EXPECT_EQ(out.from, 1000u);
    EXPECT_EQ(out.to, 25000u);
    EXPECT_NE(TakeSamples(Take()), samples);
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Echo\tCtrl+Z"));
    Frame().RunCommand(TCommand::Undo);
    EXPECT_EQ(TakeSamples(Take()), samples);
}

// Each command with a dialog template shows its dialog, found beside it.
TEST_F(TEffectMenuTest, EveryCommandShowsTheDialogOfItsTemplate) {
    for (const TEffectDescriptor* effect : EffectDescriptors()) {
        if (!effect->command || !*effect->dialogTemplate) continue;
        QString shown;
        WhenModal([&](QWidget* dialog) {
            shown = dialog->objectName();
            ClickControl(dialog, 2);
        });
        TEffectUiResult out;
        EXPECT_FALSE(Run(*effect->command, out)) << effect->name;
        EXPECT_EQ(shown, QString::fromLatin1(effect->dialogTemplate)) << effect->name;
    }
    EXPECT_FALSE(window->UndoStore().Available());
}

TEST_F(TEffectMenuTest, CancelEndsTheCommandWithoutUndoData) {
    WhenModal([](QWidget* dialog) { ClickControl(dialog, 2); });
    TEffectUiResult out;
    EXPECT_FALSE(Run(TCommand::Flanger, out));
    EXPECT_FALSE(window->UndoStore().Available());
    EXPECT_EQ(TakeSamples(Take()), samples);
}

TEST_F(TEffectMenuTest, CommandsWithoutDialogRunAtOnce) {
    TEffectUiResult out;
    ASSERT_TRUE(Run(TCommand::Reverse, out));
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Reverse\tCtrl+Z"));
    ASSERT_TRUE(Run(TCommand::DcOffset, out));
    EXPECT_EQ(UndoText(), QStringLiteral("Undo DC Correction\tCtrl+Z"));
}

TEST_F(TEffectMenuTest, TimeStretchRepaintsTheWindowAndUndoGivesTheTakeBack) {
    WhenModal([](QWidget* dialog) {
        FindControl<QSlider>(dialog, 100)->setValue(150);
        ClickControl(dialog, 1);
    });
    TEffectUiResult out;
    ASSERT_TRUE(Run(TCommand::TimeStretch, out));
    EXPECT_EQ(out.repaint, TEffectRepaint::Window);
    EXPECT_EQ(out.view, TEffectViewRule::TimeStretch);
    EXPECT_EQ(out.to - out.from, 36000u);
    EXPECT_GT(Take().Length(), 30000u);
    Frame().RunCommand(TCommand::Undo);
    EXPECT_EQ(Take().Length(), 30000u);
    EXPECT_EQ(TakeSamples(Take()), samples);
}

TEST_F(TEffectMenuTest, TransposeKeepsItsCheckBoxesForTheNextUse) {
    WhenModal([](QWidget* dialog) {
        SetChecked(dialog, 106, true);
        ClickControl(dialog, 1);
    });
    TEffectUiResult out;
    ASSERT_TRUE(Run(TCommand::Transpose, out));
    EXPECT_EQ(out.view, TEffectViewRule::Transpose);
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Transpose\tCtrl+Z"));
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(Checked(dialog, 106), 1);
        ClickControl(dialog, 2);
    });
    EXPECT_FALSE(Run(TCommand::Transpose, out));
}

TEST_F(TEffectMenuTest, ReverbWithoutAlgorithmFilesShowsTheMessageAndNoDialog) {
    TTempDir program;
    std::filesystem::create_directory(program / "reverb");
    Settings().defDir = program.Path().string();
    TEffectUiResult out;
    EXPECT_FALSE(Run(TCommand::Reverb, out));
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"Cannot find any files containing reverb algorithms."});
    EXPECT_FALSE(window->UndoStore().Available());
}

TEST_F(TEffectMenuTest, ReverbRunsTheAlgorithmChosenInItsDialog) {
    TEffectUiResult out;
    ASSERT_TRUE(RunConfirmed(TCommand::Reverb, "REVERBDIALOG", out));
    EXPECT_EQ(out.result, TCommandResult::Done);
    EXPECT_GE(program_.effectSettings.reverbAlgorithm, 0);
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Reverb\tCtrl+Z"));
}

TEST_F(TEffectMenuTest, ExternalEffectIsChosenFromTheProgramDirectorysEffects) {
    TTempDir program;
    const auto effects = program / "EFFECTS";
    std::filesystem::create_directory(effects);
    std::filesystem::copy_file(EFX_INVERT, effects / "INVERT.EFX");
    Settings().defDir = program.Path().string();
    bool seen = false;
    WhenModal([&](QWidget* widget) {
        seen = true;
        EXPECT_EQ(widget->windowTitle(), QStringLiteral("Open External Effect"));
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(std::filesystem::path(dialog->directory().absolutePath().toStdString()), effects);
        EXPECT_TRUE(AcceptFileDialog(widget, effects / "INVERT.EFX"));
    });
    TEffectUiResult out;
    ASSERT_TRUE(Run(TCommand::ExternalEffect, out));
    EXPECT_TRUE(seen);
    EXPECT_EQ(out.result, TCommandResult::Done);
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Invert\tCtrl+Z"));
    Frame().RunCommand(TCommand::Undo);
    EXPECT_EQ(TakeSamples(Take()), samples);
}

TEST_F(TEffectMenuTest, BusyTakeShowsNoDialog) {
    Take().PushActivity(kActivityReading);
    TEffectUiResult out;
    EXPECT_FALSE(Run(TCommand::Echo, out));
    Take().PopActivity();
}

TEST_F(TAppTest, MixDialogGivesTheTwoVolumesAndKeepsThem) {
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("MIXDIALOG"));
        FindControl<QSlider>(dialog, 101)->setValue(-40);
        ClickControl(dialog, 1);
    });
    double take = 0, clipboard = 0;
    ASSERT_TRUE(RunMixDialog(nullptr, program_.effectSettings, take, clipboard));
    EXPECT_NEAR(take, 0.501, 1e-3);
    EXPECT_NEAR(clipboard, 0.1, 1e-6);
    EXPECT_EQ(program_.effectSettings.mixClipboardVolume, float(clipboard));
    WhenModal([](QWidget* dialog) { ClickControl(dialog, 2); });
    EXPECT_FALSE(RunMixDialog(nullptr, program_.effectSettings, take, clipboard));
}

}  // namespace
