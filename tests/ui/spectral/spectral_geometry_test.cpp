#include <gtest/gtest.h>

#include "spectral/palette.h"
#include "ui/spectral/spectrogram_geometry.h"
#include "ui/spectral/spectrum_geometry.h"

namespace {

TEST(SpectrogramLayout, PanelsShareTheHeightBelowTheRuler) {
    // Stereo, 600 × 400: ⌊(400 − 45 − 28 − 20) / 2⌋ − 23 = 130.
    const TSpectrogramLayout layout = SpectrogramLayout(600, 400, 2, 50, 28, 150);
    EXPECT_EQ(layout.panelHeight, 130);
    EXPECT_EQ(layout.plotWidth, 510);
    EXPECT_EQ(layout.legendWidth, 330);
    EXPECT_EQ(layout.PlotLeft(), 70);
    EXPECT_EQ(layout.PanelTop(0), 45);
    EXPECT_EQ(layout.PanelTop(1), 195);
}

TEST(SpectrogramLayout, TooSmallAreaHasNoPanelsOrLegend) {
    const TSpectrogramLayout layout = SpectrogramLayout(120, 90, 2, 50, 28, 150);
    EXPECT_EQ(layout.panelHeight, 0);
    EXPECT_EQ(layout.plotWidth, 30);
    EXPECT_LE(layout.legendWidth, 0);
}

// A mark of 20 million frames (7.5 minutes at 44100 Hz): the product of
// pixels and frames needs more than 32 bits.
TEST(ReadoutFrame, LongMarksDoNotWrap) {
    const TSpectrogramLayout layout = SpectrogramLayout(600, 400, 1, 50, 28, 150);
    EXPECT_EQ(ReadoutFrame(layout, 70 + 500, 1000, 20000000), 1000 + int64_t(500) * 20000000 / 510);
    EXPECT_EQ(ReadoutFrame(layout, 70, 1000, 20000000), -1);
    EXPECT_EQ(ReadoutFrame(layout, 580, 1000, 20000000), -1);
}

TEST(ReadoutFrequency, RunsFromMaxFrequencyAtTheTopToZeroAtTheBottom) {
    const TSpectrogramLayout layout = SpectrogramLayout(600, 400, 2, 50, 28, 150);
    EXPECT_EQ(ReadoutFrequency(layout, 2, 46, 22050), 129 * 22050 / 130);
    EXPECT_EQ(ReadoutFrequency(layout, 2, 174, 22050), 22050 / 130);
    EXPECT_EQ(ReadoutFrequency(layout, 2, 260, 5512), 65 * 5512 / 130);
    EXPECT_EQ(ReadoutFrequency(layout, 2, 45, 22050), -1);
    EXPECT_EQ(ReadoutFrequency(layout, 2, 185, 22050), -1);
    EXPECT_EQ(ReadoutFrequency(layout, 1, 260, 22050), -1);  // a mono take has no second panel
}

TEST(ReadoutText, NineBlanksThenFrequencyTimeAndLevel) {
    EXPECT_EQ(ReadoutText(11025, "00:00:01:12", 0), "         11025 Hz, 00:00:01:12 : -90 dB");
    EXPECT_EQ(ReadoutText(0, "00:00:00:00", 235), "         0 Hz, 00:00:00:00 : -11 dB");
    EXPECT_EQ(ReadoutText(77, "00:00:00:00", 118), "         77 Hz, 00:00:00:00 : -50 dB");
}

TEST(NearestPaletteEntry, FindsTheEntryOfAShownColour) {
    for (int16_t set : {kColorSetGray, kColorSetSpectrum}) {
        const TSpectrogramPalette& palette = SpectrogramPalette(set);
        for (int i = 0; i < kPaletteEntries; ++i) {
            const TPaletteEntry& entry = palette[i];
            const int found = NearestPaletteEntry(palette, entry.red, entry.green, entry.blue);
            const TPaletteEntry& same = palette[found];
            ASSERT_LE(found, i);
            ASSERT_EQ(same.red + same.green * 256 + same.blue * 65536,
                      entry.red + entry.green * 256 + entry.blue * 65536);
        }
    }
    EXPECT_EQ(NearestPaletteEntry(SpectrogramPalette(kColorSetGray), 255, 255, 255), 235);
}

TEST(SpectrumLayout, MonoAndStereoPanels) {
    const TSpectrumLayout mono = SpectrumLayout(500, 300, 1, 28, 38);
    EXPECT_EQ(mono.plotHeight, 232);
    EXPECT_EQ(mono.plotWidth, 422);
    EXPECT_EQ(mono.panelHeight, 232);
    EXPECT_EQ(mono.PanelTop(0), 20);
    EXPECT_EQ(mono.PanelBottom(0), 252);
    const TSpectrumLayout stereo = SpectrumLayout(500, 300, 2, 28, 38);
    EXPECT_EQ(stereo.panelHeight, 116 - 20 + 10);
    EXPECT_EQ(stereo.PanelTop(1), 20 + 106 + 20);
    EXPECT_EQ(stereo.PanelBottom(1), 2 * (106 + 20));
}

}  // namespace
