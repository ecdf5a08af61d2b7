#pragma once
#include <array>
#include <cstdint>

// The spectrogram's two 236-colour palettes (SpectrogramColorSet 0 and 1).
// Images hold indices 0 … 236: 0 for −90 dB and below, 236 for −10 dB and
// above; index 236 has no entry of its own and shows the top colour.
constexpr int kPaletteEntries = 236;

struct TPaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};
using TSpectrogramPalette = std::array<TPaletteEntry, kPaletteEntries>;

enum : int16_t { kColorSetGray = 0, kColorSetSpectrum = 1 };

// Gray scale: (i, i·0.9, i·0.8). Colour spectrum: three normal densities over
// a wavelength-like axis from 450 to about 699. Any set other than 1 is gray.
const TSpectrogramPalette& SpectrogramPalette(int16_t colorSet);

// The colour of an image index, never reading past the last entry.
inline const TPaletteEntry& PaletteColour(const TSpectrogramPalette& palette, int index) {
    return palette[index < 0 ? 0 : index >= kPaletteEntries ? kPaletteEntries - 1 : index];
}
