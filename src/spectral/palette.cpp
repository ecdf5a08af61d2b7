/*
 * Computes both spectrogram colour tables and hands out references to them.
 */
#include "spectral/palette.h"

#include <cmath>
#include <numbers>

namespace {

double NormalDensity(double x, double mean, float sigma) {
    const double s = sigma;
    return std::exp(-(x - mean) * (x - mean) / (2.0 * s * s)) / (s * std::sqrt(2.0 * std::numbers::pi));
}

TSpectrogramPalette MakeGrayPalette() {
    TSpectrogramPalette palette;
    for (int i = 0; i < kPaletteEntries; ++i)
        palette[i] = {uint8_t(i), uint8_t(i * 0.9), uint8_t(i * 0.8), 0};
    return palette;
}

TSpectrogramPalette MakeSpectrumPalette() {
    TSpectrogramPalette palette;
    for (int i = 0; i < kPaletteEntries; ++i) {
        const double x = float(i * 250.0 / 236.0 + 450.0);
        const double red =
            (0.1 * NormalDensity(x, 440, 90 * 2.54) + 0.9 * NormalDensity(x, 590, 90 * 0.9)) * 90 * 250 * 2.45;
        const double green = NormalDensity(x, 550, 90 * 0.712) * 90 * 375;
        const double blue = NormalDensity(x, 450, 90 * 0.399) * 90 * 250 * 0.5;
        // The casts only drop the fraction because the peaks stay below 256: about 252 for red
        // near x = 590, 210 for green near 550 and 124 for blue at 450. Larger factors above could
        // leave the range of uint8_t.
        palette[i] = {uint8_t(red), uint8_t(green), uint8_t(blue), 0};
    }
    return palette;
}

}  // namespace

const TSpectrogramPalette& SpectrogramPalette(int16_t colorSet) {
    // Both tables are built on the first call, whichever set is asked for, and the returned
    // reference stays valid until the program ends.
    static const TSpectrogramPalette gray = MakeGrayPalette();
    static const TSpectrogramPalette spectrum = MakeSpectrumPalette();
    return colorSet == kColorSetSpectrum ? spectrum : gray;
}
