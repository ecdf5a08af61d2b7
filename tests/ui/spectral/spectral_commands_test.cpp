#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/sample_window.h"
#include "app/spectral_commands.h"
#include "ui/spectral/spectrogram_window.h"
#include "ui/spectral/spectrum_window.h"
#include "spectral_test_support.h"
#include "spectral_ui_test_support.h"

namespace {

class SpectralCommands : public TSpectralWindowTest {
protected:
    TSampleWindow* OpenSampleWindow() {
        const auto path = dir_ / "tone.wav";
        WriteFileBytes(path, MakeWaveImage(TPcmFormat::Make(44100, 16, 1), SineSamples(44100, 441, {10})));
        if (!Frame().OpenFile(path) || Frame().SampleWindows().isEmpty()) return nullptr;
        TSampleWindow* window = Frame().SampleWindows().last();
        window->Take().Mark().Push(22050, 44100);
        return window;
    }
    QWidget* ActiveWindow() {
        QMdiSubWindow* sub = Frame().MdiArea().activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
};

TEST_F(SpectralCommands, SpectrogramOpensBesideTheSampleWindow) {
    TSampleWindow* sample = OpenSampleWindow();
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(RunSpectralCommand(*sample, TCommand::Spectrogram));
    auto* spectrogram = qobject_cast<TSpectrogramWindow*>(ActiveWindow());
    ASSERT_NE(spectrogram, nullptr);
    EXPECT_EQ(spectrogram->windowTitle(), QStringLiteral("tone.wav (Spectral)"));
    EXPECT_EQ(spectrogram->Image().markStart, 22050u);
    EXPECT_EQ(SubWindows(), 2);
}

TEST_F(SpectralCommands, SpectrumIsTitledWithTheMarkedStart) {
    TSampleWindow* sample = OpenSampleWindow();
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(RunSpectralCommand(*sample, TCommand::Spectrum));
    auto* spectrum = qobject_cast<TSpectrumWindow*>(ActiveWindow());
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->windowTitle(), QStringLiteral("tone.wav (Spectrum at 0:00:00.500)"));
}

TEST_F(SpectralCommands, OtherCommandsAreLeftToOthers) {
    TSampleWindow* sample = OpenSampleWindow();
    ASSERT_NE(sample, nullptr);
    EXPECT_FALSE(RunSpectralCommand(*sample, TCommand(603)));
    EXPECT_FALSE(RunSpectralCommand(*sample, TCommand::Cut));
    EXPECT_EQ(SubWindows(), 1);
}

}  // namespace
