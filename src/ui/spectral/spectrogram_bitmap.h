#pragma once
#include <QColor>
#include <QImage>

#include "spectral/palette.h"

struct TSpectrogramImage;

// The colour a palette index shows; index 236 (and anything past the table)
// shows the top entry.
QColor PaletteColor(const TSpectrogramPalette& palette, int index);

// The spectrogram as an 8-bit indexed image with the colour table of its set:
// 237 entries, the last one repeating entry 235 for the levels of −10 dB and
// above. A null image when there are no pixels.
QImage SpectrogramBitmap(const TSpectrogramImage& image, const TSpectrogramPalette& palette);
