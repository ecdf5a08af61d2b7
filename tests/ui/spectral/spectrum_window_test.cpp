#include <gtest/gtest.h>

#include <QMdiArea>

#include <cmath>
#include <string>

#include "view/settings.h"
#include "spectral/level_mapping.h"
#include "ui/spectral/spectrum_window.h"
#include "spectral_test_support.h"
#include "spectral_ui_test_support.h"

namespace {

class SpectrumWindow : public TSpectralWindowTest {
protected:
    TSpectrumWindow* Open(TSample& take) {
        return TSpectrumWindow::Open(Frame().MdiArea(), take, Settings(), QStringLiteral("TAKE1"));
    }
    // Height of the black fill of every plot column of a channel's panel
    // (its outline row excluded).
    std::vector<int> ColumnFills(TSpectrumWindow* window, int channel) {
        const QImage shown = Grab(window);
        const TSpectrumLayout layout = window->Layout();
        std::vector<int> fills;
        for (int j = 0; j < layout.plotWidth; ++j)
            fills.push_back(BlackRun(shown, layout.PlotLeft() + j, layout.PanelTop(channel),
                                     layout.PanelBottom(channel) - 1));
        return fills;
    }
};

struct TLengthCase {
    uint32_t frames;
    bool accepted;
};
class SpectrumLength : public SpectrumWindow, public ::testing::WithParamInterface<TLengthCase> {};

TEST_P(SpectrumLength, TakesShorterThan1024FramesAreRefused) {
    auto take = Silence(1, GetParam().frames);
    TSpectrumWindow* window = Open(*take);
    if (GetParam().accepted) {
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(AppTestContext().errors.empty());
        EXPECT_EQ(SubWindows(), 1);
        ASSERT_EQ(window->Spectrum().magnitude.size(), 1u);
    } else {
        EXPECT_EQ(window, nullptr);
        EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"Take is too small to create spectrum."});
        EXPECT_EQ(SubWindows(), 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Edges, SpectrumLength, ::testing::Values(TLengthCase{1023, false}, TLengthCase{1024, true}));

// The title names the marked start even where the block moves back to end with the take.
TEST_F(SpectrumWindow, TitleNamesTheMarkedStart) {
    auto take = Silence(1, 44100);
    take->Mark().Push(44000, 44100);
    TSpectrumWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("TAKE1 (Spectrum at 0:00:00.997)"));
    window->close();
    Settings().smpteTime = true;
    Settings().framesPerSecond = 30;
    window = Open(*take);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("TAKE1 (Spectrum at 00:00:00:29)"));
    EXPECT_EQ(window->Spectrum().blockStart, 44100u - 1024u);
}

TEST_F(SpectrumWindow, SilenceDrawsNothing) {
    auto take = Silence(2, 4096);
    TSpectrumWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    SetClientSize(window, QSize(500, 400));
    for (int ch = 0; ch < 2; ++ch)
        for (int fill : ColumnFills(window, ch)) ASSERT_EQ(fill, 0);
}

// 500 × 300, mono: intensity labels 38 pixels wide, plot 422 columns, panel
// 232 pixels. Bin 100 shows in column 81 (⌊81·511/422⌋ + 2 = 100).
TEST_F(SpectrumWindow, FullScaleSinePeaksInItsColumnAtAboutMinus11Point4Db) {
    auto take = Take(1, SineSamples(4096, 1024, {100}));
    TSpectrumWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    SetClientSize(window, QSize(500, 300));
    const TSpectrumLayout layout = window->Layout();
    ASSERT_EQ(layout.plotWidth, 422);
    ASSERT_EQ(layout.panelHeight, 232);
    EXPECT_NEAR(LevelDb(window->Spectrum().magnitude[0][100]), -11.4, 0.1);

    const std::vector<int> fills = ColumnFills(window, 0);
    const auto peak = std::max_element(fills.begin(), fills.end());
    EXPECT_EQ(peak - fills.begin(), 81);
    // The panel spans −10 dB (top) to −90 dB (bottom).
    const double shownDb = -90.0 + 80.0 * (*peak + 1) / layout.panelHeight;
    EXPECT_NEAR(shownDb, -11.4, 0.5);
}

TEST_F(SpectrumWindow, StereoTakeShowsTwoPanelsOneAboveTheOther) {
    auto take = Take(2, SineSamples(4096, 1024, {0, 100}));
    TSpectrumWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    SetClientSize(window, QSize(500, 400));
    const TSpectrumLayout layout = window->Layout();
    EXPECT_EQ(layout.panelHeight, 332 / 2 - 20 + 10);
    EXPECT_EQ(layout.PanelTop(1), layout.PanelBottom(0) + 20);
    for (int fill : ColumnFills(window, 0)) ASSERT_EQ(fill, 0);
    const std::vector<int> right = ColumnFills(window, 1);
    EXPECT_EQ(std::max_element(right.begin(), right.end()) - right.begin(), 81);
}

TEST_F(SpectrumWindow, TakeThatCannotBeReadShowsEmptyPanels) {
    auto take = Take(1, SineSamples(4096, 1024, {100}));
    std::filesystem::remove(take->Store().Path());
    TSpectrumWindow* window = Open(*take);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Spectrum().magnitude.empty());
    SetClientSize(window, QSize(500, 300));
    for (int fill : ColumnFills(window, 0)) ASSERT_EQ(fill, 0);
}

}  // namespace
