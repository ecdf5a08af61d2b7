#include "spectrogram_bitmap.h"

#include <cstring>

#include "spectral/spectrogram_image.h"

QColor PaletteColor(const TSpectrogramPalette& palette, int index) {
    const TPaletteEntry& entry = PaletteColour(palette, index);
    return QColor(entry.red, entry.green, entry.blue);
}

QImage SpectrogramBitmap(const TSpectrogramImage& image, const TSpectrogramPalette& palette) {
    const int height = image.Height();
    if (image.width == 0 || height == 0 || image.pixels.size() < size_t(image.width) * height) return QImage();
    QImage bitmap(image.width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i <= kPaletteEntries; ++i) table.append(PaletteColor(palette, i).rgb());
    bitmap.setColorTable(table);
    for (int row = 0; row < height; ++row)
        std::memcpy(bitmap.scanLine(row), image.pixels.data() + size_t(row) * image.width, image.width);
    return bitmap;
}
