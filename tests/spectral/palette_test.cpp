/*
 * Pins the two colour tables to sampled rows and checks what a lookup falls back to. ExpectRows
 * compares chosen entries field by field, while the fallback tests compare addresses, so they
 * prove which table or entry is returned and not merely an equal colour.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "spectral/palette.h"

namespace {

struct TRow {
    int index;
    uint8_t red, green, blue;
};

void ExpectRows(const TSpectrogramPalette& palette, std::initializer_list<TRow> rows) {
    for (const TRow& row : rows) {
        const TPaletteEntry& e = palette[size_t(row.index)];
        EXPECT_EQ(e.red, row.red) << row.index;
        EXPECT_EQ(e.green, row.green) << row.index;
        EXPECT_EQ(e.blue, row.blue) << row.index;
        EXPECT_EQ(e.flags, 0) << row.index;
    }
}

TEST(SpectrogramPalette, GrayScaleRunsToWarmGray) {
    // Green and blue are 0.9 and 0.8 of red, cut to whole numbers: for entry 235, 211.5 becomes
    // 211 and 188 stays 188.
    ExpectRows(SpectrogramPalette(kColorSetGray), {{0, 0, 0, 0}, {10, 10, 9, 8}, {100, 100, 90, 80}, {235, 235, 211, 188}});
}

TEST(SpectrogramPalette, ColourSpectrumRunsFromBlueToDarkRed) {
    ExpectRows(SpectrogramPalette(kColorSetSpectrum),
               {{0, 64, 62, 124}, {60, 165, 178, 26}, {120, 249, 192, 0}, {180, 207, 77, 0}, {235, 103, 14, 0}});
    // The sampled rows could miss a brighter entry between them, so the whole table is scanned for
    // its largest component.
    int highest = 0;
    for (const TPaletteEntry& e : SpectrogramPalette(kColorSetSpectrum))
        highest = std::max({highest, int(e.red), int(e.green), int(e.blue)});
    EXPECT_EQ(highest, 252);
}

TEST(SpectrogramPalette, UnknownSetsAreGray) {
    EXPECT_EQ(&SpectrogramPalette(7), &SpectrogramPalette(kColorSetGray));
}

// Index 236 (−10 dB and above) has no entry: it takes the top colour.
TEST(PaletteColour, IndexPastTheLastEntryShowsTheTopColour) {
    const TSpectrogramPalette& palette = SpectrogramPalette(kColorSetSpectrum);
    EXPECT_EQ(&PaletteColour(palette, 236), &palette[235]);
    EXPECT_EQ(&PaletteColour(palette, 235), &palette[235]);
    EXPECT_EQ(&PaletteColour(palette, 0), &palette[0]);
}

}  // namespace
