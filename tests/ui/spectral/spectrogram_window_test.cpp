#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <string>

#include "widgets/qt_status_line.h"
#include "core/app_context.h"
#include "view/settings.h"
#include "ui/spectral/spectrogram_window.h"
#include "spectral_test_support.h"
#include "spectral_ui_test_support.h"

namespace {

class SpectrogramWindow : public TSpectralWindowTest {
protected:
    TSpectrogramWindow* Open(TSample& take, const TSettings& settings = TSettings{}) {
        return TSpectrogramWindow::Open(Frame().MdiArea(), take, settings, QStringLiteral("TAKE1"),
                                        &Frame().StatusLine());
    }
    // A left-button press at one point, then a drag with the button held to
    // another; the readout after the drag.
    std::string PressAndDrag(TSpectrogramWindow* window, QPoint press, QPoint drag) {
        QMouseEvent down(QEvent::MouseButtonPress, press, window->mapToGlobal(press), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &down);
        QMouseEvent move(QEvent::MouseMove, drag, window->mapToGlobal(drag), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        return window->Readout();
    }
};

struct TMarkCase {
    uint32_t frames;
    bool accepted;
};
class SpectrogramMark : public SpectrogramWindow, public ::testing::WithParamInterface<TMarkCase> {};

TEST_P(SpectrogramMark, RangesOf512FramesOrLessAreRefused) {
    auto take = Silence(1, 2000);
    take->Mark().Push(100, 100 + GetParam().frames);
    TSpectrogramWindow* window = Open(*take);
    if (GetParam().accepted) {
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("TAKE1 (Spectral)"));
        EXPECT_EQ(window->Outcome(), TSpectrogramOutcome::Complete);
        EXPECT_TRUE(AppTestContext().errors.empty());
        EXPECT_EQ(SubWindows(), 1);
    } else {
        EXPECT_EQ(window, nullptr);
        EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"Marked area is too small for spectrogram."});
        EXPECT_EQ(SubWindows(), 0);
    }
    EXPECT_EQ(take->Activity(), kActivityIdle);
}
INSTANTIATE_TEST_SUITE_P(Edges, SpectrogramMark, ::testing::Values(TMarkCase{512, false}, TMarkCase{513, true}));

// Silence is the bottom of the scale: index 0 in the image and the colour of
// palette entry 0 all over the stretched panels.
TEST_F(SpectrogramWindow, SilenceShowsPaletteEntryZeroEverywhere) {
    auto take = Silence(2, 20000);
    TSettings settings;
    settings.spectrogramColorSet = kColorSetSpectrum;
    TSpectrogramWindow* window = Open(*take, settings);
    ASSERT_NE(window, nullptr);
    const TSpectrogramImage& image = window->Image();
    ASSERT_EQ(image.pixels.size(), size_t(320) * 256);
    EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t p) { return p == 0; }));

    SetClientSize(window, QSize(600, 400));
    const QImage shown = Grab(window);
    const TSpectrogramLayout layout = window->Layout();
    ASSERT_GT(layout.panelHeight, 0);
    const QRgb bottomColour = qRgb(64, 62, 124);
    for (int ch = 0; ch < 2; ++ch) {
        const int top = layout.PanelTop(ch);
        for (int y = top; y < top + layout.panelHeight; ++y)
            for (int x = layout.PlotLeft(); x < layout.PlotLeft() + layout.plotWidth; ++x)
                ASSERT_EQ(shown.pixel(x, y), bottomColour | 0xFF000000u) << x << "," << y;
    }
}

// The legend runs through the palette from −90 dB at its left end to the top
// colour at its right end.
TEST_F(SpectrogramWindow, LegendShowsEveryLevelsColour) {
    auto take = Silence(1, 20000);
    TSettings settings;
    settings.spectrogramColorSet = kColorSetSpectrum;
    TSpectrogramWindow* window = Open(*take, settings);
    ASSERT_NE(window, nullptr);
    SetClientSize(window, QSize(600, 400));
    const QImage shown = Grab(window);
    const TSpectrogramLayout layout = window->Layout();
    const int n = layout.legendWidth;
    ASSERT_GT(n, 100);
    const TSpectrogramPalette& palette = SpectrogramPalette(kColorSetSpectrum);
    auto colour = [&](int i) { return qRgb(palette[i].red, palette[i].green, palette[i].blue); };
    for (int y = 400 - 28 - 25; y < 400 - 28 - 17; ++y) {
        EXPECT_EQ(shown.pixel(layout.PlotLeft(), y), colour(0));
        EXPECT_EQ(shown.pixel(layout.PlotLeft() + n / 2, y), colour(n / 2 * 236 / n));
        EXPECT_EQ(shown.pixel(layout.PlotLeft() + n, y), colour(235));
    }
}

// The time ruler's base line at y = 37 over the plot; the frequency axis's
// zero tick (black, white below it) left of each panel's bottom.
TEST_F(SpectrogramWindow, RulerAndFrequencyAxisSitBesideThePanels) {
    auto take = Silence(2, 20000);
    TSpectrogramWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    SetClientSize(window, QSize(600, 400));
    const QImage shown = Grab(window);
    const TSpectrogramLayout layout = window->Layout();
    const int left = layout.PlotLeft(), right = left + layout.plotWidth;
    for (int x : {left, (left + right) / 2, right - 1}) {
        EXPECT_EQ(shown.pixel(x, 37), qRgb(0, 0, 0)) << x;
        EXPECT_EQ(shown.pixel(x, 38), qRgb(255, 255, 255)) << x;
    }
    for (int ch = 0; ch < 2; ++ch) {
        const int bottom = layout.PanelTop(ch) + layout.panelHeight;
        EXPECT_EQ(shown.pixel(layout.freqAxisWidth + 14, bottom), qRgb(0, 0, 0)) << ch;
        EXPECT_EQ(shown.pixel(layout.freqAxisWidth + 14, bottom + 1), qRgb(255, 255, 255)) << ch;
    }
}

TEST_F(SpectrogramWindow, BitmapHoldsThePaletteIndicesAndRepeatsTheTopColour) {
    auto take = Take(2, SineSamples(30000, 512, {40, 0}));
    TSettings settings;
    settings.spectrogramAccuracy = 0;
    TSpectrogramWindow* window = Open(*take, settings);
    ASSERT_NE(window, nullptr);
    const QImage& bitmap = window->Bitmap();
    EXPECT_EQ(bitmap.format(), QImage::Format_Indexed8);
    EXPECT_EQ(bitmap.size(), QSize(640, 512));
    ASSERT_EQ(bitmap.colorCount(), 237);
    EXPECT_EQ(bitmap.color(0), qRgb(0, 0, 0));
    EXPECT_EQ(bitmap.color(235), qRgb(235, 211, 188));
    EXPECT_EQ(bitmap.color(236), bitmap.color(235));
    const TSpectrogramImage& image = window->Image();
    for (uint32_t row : {image.RowOf(0, 20), image.RowOf(0, 128), image.RowOf(1, 20)})
        for (uint32_t x : {0u, 333u, 639u}) ASSERT_EQ(bitmap.pixelIndex(int(x), int(row)), image.At(x, row));
}

// 600 × 400, mono at 44100 Hz: frequency labels 50 pixels wide, panel 284
// pixels high from y = 45, plot 510 pixels wide from x = 70.
TEST_F(SpectrogramWindow, ReadoutShowsFrequencyTimeAndLevelWhileTheButtonIsHeld) {
    auto take = Silence(1, 44100);
    TSpectrogramWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    SetClientSize(window, QSize(600, 400));
    EXPECT_EQ(window->Readout(), "");
    EXPECT_EQ(PressAndDrag(window, QPoint(325, 187), QPoint(325, 187)), "         11025 Hz, 0:00:00.500 : -90 dB");
    EXPECT_EQ(PressAndDrag(window, QPoint(325, 187), QPoint(71, 328)), "         77 Hz, 0:00:00.001 : -90 dB");

    // Moving without the button changes nothing.
    QMouseEvent hover(QEvent::MouseMove, QPointF(325, 187), window->mapToGlobal(QPointF(325, 187)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &hover);
    EXPECT_EQ(window->Readout(), "         77 Hz, 0:00:00.001 : -90 dB");
}

struct TOffPlotCase {
    int channels;
    QPoint point;
};
class SpectrogramOffPlot : public SpectrogramWindow, public ::testing::WithParamInterface<TOffPlotCase> {};

// Left of the plot, at its right end (Rt − 20), on a panel's top or bottom
// edge and between the panels of a stereo take nothing new is shown.
TEST_P(SpectrogramOffPlot, PointerOffThePanelsShowsNothingNew) {
    auto take = Silence(GetParam().channels, 44100);
    TSpectrogramWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    SetClientSize(window, QSize(600, 400));
    const std::string before = PressAndDrag(window, QPoint(200, 100), QPoint(200, 100));
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(PressAndDrag(window, QPoint(200, 100), GetParam().point), before);
}
INSTANTIATE_TEST_SUITE_P(Points, SpectrogramOffPlot,
                         ::testing::Values(TOffPlotCase{1, {70, 187}}, TOffPlotCase{1, {580, 187}},
                                           TOffPlotCase{1, {325, 45}}, TOffPlotCase{1, {325, 329}},
                                           TOffPlotCase{2, {325, 175}}, TOffPlotCase{2, {325, 185}},
                                           TOffPlotCase{2, {325, 195}}));

// A full-scale tone at 11025 Hz reads near the top of the scale at its
// band and far below it two octaves lower.
TEST_F(SpectrogramWindow, ReadoutLevelIsTheColourUnderThePointer) {
    auto take = Take(1, SineSamples(44100, 4, {1}));
    TSpectrogramWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    SetClientSize(window, QSize(600, 400));
    const std::string tone = PressAndDrag(window, QPoint(325, 187), QPoint(325, 187));
    const std::string head = "         11025 Hz, 0:00:00.500 : ";
    ASSERT_EQ(tone.substr(0, head.size()), head);
    const int level = std::stoi(tone.substr(head.size()));
    EXPECT_GE(level, -18);
    EXPECT_LE(level, -11);
    const std::string low = PressAndDrag(window, QPoint(325, 187), QPoint(325, 294));  // 2717 Hz
    EXPECT_LT(std::stoi(low.substr(low.find(" : ") + 3)), -60) << low;
}

// The halt that Escape in the sample window requests, with its pop of the
// take's activity, arriving while the computation pumps events.
TEST_F(SpectrogramWindow, HaltDuringTheComputationLeavesNoWindow) {
    auto take = Take(1, SineSamples(200000, 512, {40}));
    TSettings settings;
    settings.spectrogramAccuracy = 0;
    Frame().StatusLine().SetText("Ready");
    AppTestContext().SetPumpInterval({});
    bool halted = false;
    QTimer::singleShot(0, [&] {
        halted = take->Activity() == kActivityReading;
        AppTestContext().RequestHalt(take->TakeNumber());
        take->PopActivity();
    });
    TSpectrogramWindow* window = Open(*take, settings);
    AppTestContext().SetPumpInterval(std::chrono::milliseconds(15));
    EXPECT_TRUE(halted);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(SubWindows(), 0);
    EXPECT_EQ(take->Activity(), kActivityIdle);
    EXPECT_EQ(take->Store().OpenCount(), 0);
    EXPECT_EQ(AppTestContext().HaltRequest(), 0);
    EXPECT_TRUE(AppTestContext().errors.empty());
}

TEST_F(SpectrogramWindow, ProgressShowsInTheStatusLineAndTheTextReturns) {
    auto take = Silence(1, 30000);
    Frame().StatusLine().SetText("Ready");
    ASSERT_NE(Open(*take), nullptr);
    EXPECT_EQ(Frame().StatusLine().Text(), "Ready");
    EXPECT_EQ(Frame().StatusLine().PreviousText().rfind("Calculating spectrogram - ", 0), 0u);
}

TEST_F(SpectrogramWindow, TakeThatCannotBeReadShowsAxesWithoutAnImage) {
    auto take = Silence(1, 30000);
    std::filesystem::remove(take->Store().Path());
    TSpectrogramWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Outcome(), TSpectrogramOutcome::NoImage);
    EXPECT_TRUE(window->Bitmap().isNull());
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"Cannot access disk."});
    SetClientSize(window, QSize(600, 400));
    const QImage shown = Grab(window);
    EXPECT_EQ(shown.pixel(325, 187), 0xFFFFFFFFu);  // the empty white panel
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

TEST_F(SpectrogramWindow, AccuracyFromAnOddSettingsFileIsTakenAsFine) {
    auto take = Silence(1, 30000);
    TSettings settings;
    settings.spectrogramAccuracy = 7;
    TSpectrogramWindow* window = Open(*take, settings);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Outcome(), TSpectrogramOutcome::Complete);
    EXPECT_EQ(window->Image().width, 320);
    EXPECT_EQ(window->Image().bands, 256);
}

// While a spectral window is active the menus follow window kind 2: take
// commands are grey, the Window commands are available.
TEST_F(SpectrogramWindow, ActiveWindowIsOfTheSpectralKind) {
    auto take = Silence(1, 30000);
    ASSERT_NE(Open(*take), nullptr);
    EXPECT_EQ(ActiveKind(Frame()), TWindowKind::Spectral);
    EXPECT_FALSE(Frame().Action(TCommand::Spectrogram)->isEnabled());
    EXPECT_FALSE(Frame().Action(TCommand::Play)->isEnabled());
    EXPECT_TRUE(Frame().Action(TCommand::Tile)->isEnabled());
}

TEST_F(SpectrogramWindow, NeverShrinksBelowItsMinimumSize) {
    auto take = Silence(2, 30000);
    TSpectrogramWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    window->parentWidget()->resize(100, 80);
    QCoreApplication::processEvents();
    EXPECT_GE(window->width(), 300);
    EXPECT_GE(window->height(), 200);
    EXPECT_GT(window->Layout().panelHeight, 0);
    EXPECT_GT(window->Layout().legendWidth, 0);
}

}  // namespace
