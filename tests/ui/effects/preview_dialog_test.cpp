// Preview and Stop in the effect dialogs, the peak they show, and what the
// sample window says of clipped samples, through the menu commands of a
// frame's sample window with virtual sound devices.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/sample_window.h"
#include "app_test_support.h"
#include "audio/audio_devices.h"
#include "core/undo_store.h"
#include "effects/effect_commands.h"
#include "effects/effect_list.h"
#include "effects/effect_settings.h"
#include "effects/equalizer.h"
#include "effects/range_scan.h"
#include "ui/effects/dialog_values.h"
#include "ui/effects/effect_menu.h"
#include "ui/effects/preview_controls.h"
#include "test_support.h"
#include "view/menu_table.h"
#include "widgets/control_names.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kPreview = TPreviewControls::kPreviewId, kStop = TPreviewControls::kStopId;

// The bytes after the 44-byte header of a WAVE file.
std::vector<uint8_t> WaveData(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return bytes.size() < kWaveHeaderBytes ? bytes : std::vector<uint8_t>(bytes.begin() + kWaveHeaderBytes, bytes.end());
}

// A stereo take of three seconds marked from half a second on, and virtual
// devices whose output 1 writes what it plays to a file.
class TPreviewDialogTest : public TFrameTest {
protected:
    void SetUp() override {
        TFrameTest::SetUp();
        samples = ToneSamples(TWaveShape::Sine, 20000, 100, 3 * kRate, 2);
        const auto file = dir / "take.wav";
        WriteFileBytes(file, MakeWaveImage(TPcmFormat::Make(kRate, 16, 2), samples));
        ASSERT_TRUE(Frame().OpenFile(file));
        window = Frame().SampleWindows().front();
        Take().Mark().Set(kRate / 2, 3 * kRate);
        Settings().outputDevice = 1;
        Settings().previewSeconds = 1;
        UseDevices(false);
    }
    void TearDown() override {
        program_.devices.use = nullptr;
        TFrameTest::TearDown();
    }
    void UseDevices(bool realTime) {
        TVirtualDeviceSet set = TVirtualDeviceSet::Standard({}, played);
        set.realTime = realTime;
        devices = std::make_unique<TAudioDevices>(set, false);
        program_.devices.use = devices.get();
    }
    TSample& Take() { return window->Take(); }
    bool Run(TCommand command) {
        TEffectUiResult out;
        return RunEffectMenuCommand(window, command, program_.effectSettings, Settings(), program_.plugins,
                                    program_.devices, Take(), window->UndoStore(), nullptr, out);
    }
    // Processes events until done holds, at most ten seconds.
    template <class TDone>
    static bool WaitUntil(TDone done) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 10000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    static bool Playing(QWidget* dialog) { return FindControl<QAbstractButton>(dialog, kPreview)->isChecked(); }
    static bool StopEnabled(QWidget* dialog) { return FindControl<QAbstractButton>(dialog, kStop)->isEnabled(); }
    // What Apply gives the first seconds of the mark, as the file's bytes.
    std::vector<uint8_t> Applied(TCommand command, double seconds) {
        TTempDir twinDir;
        auto twin = MakeTake(twinDir.Path(), Take().Format(), TakeSamples(Take()));
        twin->Mark().Set(Take().Mark().From(), Take().Mark().To());
        TUndoStore undo(twinDir.Path(), twin->TakeNumber(), *twin, nullptr, true);
        TEffectParameters parameters(program_.effectSettings, Settings().equalizer);
        TTestProgress quiet;
        EXPECT_EQ(RunEffectCommand(command, *twin, undo, parameters, quiet), TCommandResult::Done);
        const std::vector<uint8_t> image = MakeWaveImage(twin->Format(), TakeSamples(*twin));
        const size_t from = kWaveHeaderBytes + size_t(Take().Mark().From()) * 4;
        return {image.begin() + from, image.begin() + from + size_t(seconds * kRate) * 4};
    }
    // The take's temporary directory, file by file.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Files() {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        for (const auto& entry : std::filesystem::directory_iterator(Take().Directory()))
            files.emplace_back(entry.path().filename().string(), ReadFileBytes(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    }

    TTempDir dir;
    const std::filesystem::path played = dir / "played.wav";
    std::vector<int16_t> samples;
    TSampleWindow* window = nullptr;
    std::unique_ptr<TAudioDevices> devices;
};

TEST_F(TPreviewDialogTest, PreviewPlaysWhatApplyWouldAndLeavesTheTakeAndItsUndo) {
    // Undo data of an earlier edit, which the preview must leave alone.
    Take().Mark().Set(100, 200);
    Frame().RunCommand(TCommand::Mute);
    Take().Mark().Set(kRate / 2, 3 * kRate);
    const std::vector<int16_t> before = TakeSamples(Take());
    const auto files = Files();
    const std::vector<uint8_t> expected = Applied(TCommand::Echo, 1);

    WhenModal([&](QWidget* dialog) {
        ClickControl(dialog, kPreview);
        EXPECT_TRUE(WaitUntil([&] { return !Playing(dialog) && std::filesystem::exists(played); }));
        EXPECT_FALSE(StopEnabled(dialog));
        ClickControl(dialog, 2);
    });
    EXPECT_FALSE(Run(TCommand::Echo));
    EXPECT_EQ(WaveData(played), expected);
    EXPECT_EQ(TakeSamples(Take()), before);
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(window->UndoStore().OperationName(), "Mute");
    EXPECT_TRUE(AppTestContext().errors.empty());
}

TEST_F(TPreviewDialogTest, ChangingAValueWhilePreviewingStartsItAgainWithTheNewValue) {
    UseDevices(true);
    Settings().previewSeconds = 2;
    const std::vector<uint8_t> first = Applied(TCommand::Echo, 2);
    program_.effectSettings.echoFeedback = 90;
    const std::vector<uint8_t> changed = Applied(TCommand::Echo, 2);
    program_.effectSettings.echoFeedback = 50;
    ASSERT_NE(first, changed);
    WhenModal([&](QWidget* dialog) {
        ClickControl(dialog, kPreview);
        EXPECT_TRUE(Playing(dialog));
        EXPECT_TRUE(StopEnabled(dialog));
        FindControl<QSlider>(dialog, 102)->setValue(90);
        EXPECT_TRUE(WaitUntil([&] { return !Playing(dialog); }));
        ClickControl(dialog, 2);
    });
    EXPECT_FALSE(Run(TCommand::Echo));
    EXPECT_EQ(WaveData(played), changed);
    // Cancelled: the kept feedback is as it was.
    EXPECT_EQ(program_.effectSettings.echoFeedback, 50);
}

TEST_F(TPreviewDialogTest, PreviewAgainOrStopEndsItAndSoDoesClosingTheDialog) {
    UseDevices(true);
    Settings().previewSeconds = 5;
    const auto files = Files();
    WhenModal([&](QWidget* dialog) {
        ClickControl(dialog, kPreview);
        ASSERT_TRUE(Playing(dialog));
        ClickControl(dialog, kPreview);
        EXPECT_FALSE(Playing(dialog));
        EXPECT_FALSE(StopEnabled(dialog));
        ClickControl(dialog, kPreview);
        ASSERT_TRUE(Playing(dialog));
        ClickControl(dialog, kStop);
        EXPECT_FALSE(Playing(dialog));
        ClickControl(dialog, kPreview);
        ASSERT_TRUE(Playing(dialog));
        ClickControl(dialog, 2);
    });
    EXPECT_FALSE(Run(TCommand::Echo));
    // Nothing of the preview is left: its copy went with the dialog.
    EXPECT_EQ(Files(), files);
}

// Every effect command that asks with a dialog offers Preview; with nothing
// marked there is nothing to hear.
TEST_F(TPreviewDialogTest, EveryEffectDialogOffersPreview) {
    for (const bool marked : {true, false}) {
        Take().Mark().Set(kRate / 2, marked ? 3 * kRate : kRate / 2);
        for (const TEffectDescriptor* effect : EffectDescriptors()) {
            if (!effect->command || !*effect->dialogTemplate) continue;
            bool seen = false;
            WhenModal([&](QWidget* dialog) {
                const QAbstractButton* preview = FindControl<QAbstractButton>(dialog, kPreview);
                seen = preview != nullptr;
                if (preview) {
                    EXPECT_EQ(preview->isEnabled(), marked) << effect->name;
                }
                ClickControl(dialog, 2);
            });
            Run(*effect->command);
            EXPECT_TRUE(seen) << effect->name;
        }
    }
}

TEST_F(TPreviewDialogTest, TheExternalEffectsFileDialogPreviewsTheChosenModule) {
    TTempDir program;
    std::filesystem::create_directory(program / "EFFECTS");
    std::filesystem::copy_file(EFX_INVERT, program / "EFFECTS" / "INVERT.EFX");
    Settings().defDir = program.Path().string();
    WhenModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString((program / "EFFECTS" / "INVERT.EFX").string()));
        ClickControl(dialog, kPreview);
        EXPECT_TRUE(WaitUntil([&] { return !Playing(dialog) && std::filesystem::exists(played); }));
        dialog->reject();
    });
    EXPECT_FALSE(Run(TCommand::ExternalEffect));
    // The module inverts every byte of its whole 1024-byte blocks: a sample
    // v is heard as −v − 1, and the copy's last part block as it was.
    const std::vector<uint8_t> heard = WaveData(played);
    ASSERT_EQ(heard.size(), size_t(kRate) * 4);
    const std::vector<uint8_t> image = MakeWaveImage(Take().Format(), samples);
    const size_t whole = heard.size() / 1024 * 1024;
    for (size_t i = 0; i < heard.size(); ++i) {
        const uint8_t original = image[kWaveHeaderBytes + size_t(kRate / 2) * 4 + i];
        ASSERT_EQ(heard[i], i < whole ? uint8_t(~original) : original) << i;
    }
    EXPECT_EQ(TakeSamples(Take()), samples);
}

TEST_F(TPreviewDialogTest, VolumeAndEqualizerShowTheMarkedRangesPeak) {
    for (const TCommand command : {TCommand::Volume, TCommand::Equalizer}) {
        QString shown;
        WhenModal([&](QWidget* dialog) {
            if (const QLabel* peak = dialog->findChild<QLabel*>(QStringLiteral("peak"))) shown = peak->text();
            ClickControl(dialog, 2);
        });
        Run(command);
        EXPECT_EQ(shown.toStdString(), PeakText(20000));
    }
}

TEST_F(TPreviewDialogTest, NormalizeFromTheMenuReachesTheChosenPeakAndUndoes) {
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(ControlText(dialog, 101), QStringLiteral("-1.0"));
        FindControl<QSlider>(dialog, 100)->setValue(-6);  // −3 dBFS
        ClickControl(dialog, 1);
    });
    ASSERT_TRUE(Run(TCommand::Normalize));
    int32_t peak = 0;
    ASSERT_TRUE(ScanPeak(Take(), nullptr, peak));
    EXPECT_NEAR(SampleDecibels(peak), -3.0, 0.01);
    EXPECT_EQ(program_.effectSettings.normalizePeakDb, -3.0f);
    EXPECT_EQ(Frame().Action(TCommand::Undo)->text().toStdString(), UndoItemText(true, "Normalize"));
    Frame().RunCommand(TCommand::Undo);
    EXPECT_EQ(TakeSamples(Take()), samples);
}

// The info line says how many samples an effect clamped, in place of the format.
TEST_F(TPreviewDialogTest, TheInfoLineReportsClippedSamples) {
    uint64_t clipped = 0;
    for (uint32_t f = kRate / 2; f < 3 * kRate; ++f)
        for (int c = 0; c < 2; ++c) clipped += std::abs(samples[2 * f + c] * 3162 / 100) > 32767;
    WhenModal([&](QWidget* dialog) {
        FindControl<QSlider>(dialog, 100)->setValue(60);  // +30 dB
        ClickControl(dialog, 1);
    });
    Frame().RunCommand(TCommand::Volume);
    const TClipReport expected{"Volume Adjust", clipped, uint64_t(5 * kRate)};
    EXPECT_EQ(window->InfoLine().Text(), expected.Text());
    EXPECT_NE(window->InfoLine().Text().find("samples clipped"), std::string::npos);
}

}  // namespace
