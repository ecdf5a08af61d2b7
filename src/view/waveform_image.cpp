#include "waveform_image.h"

#include <cstdlib>

#include "core/app_context.h"
#include "core/sample.h"

TWaveformImage::TWaveformImage(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), kImageBackground) {}

void TWaveformImage::Plot(int x, int y, uint8_t value) {
    // Clipping is done per pixel, so lines may run past the image, as the direct drawing does at x
    // = width.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * size_t(width_) + size_t(x)] = value;
}

void TWaveformImage::Line(int x0, int y0, int x1, int y1, TPen pen) {
    const uint8_t value = pen == TPen::Clip ? kImageClipping : kImageWaveform;
    // Bresenham, leaving out the end point.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (x0 != x1 || y0 != y1) {
        Plot(x0, y0, value);
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

bool DrawWaveformImage(TSample& take, uint32_t from, uint32_t to, TWaveformImage& image) {
    const int channels = take.Format().channels;
    TWaveformDisplay display;
    display.Allocate(take.Services(), channels, image.Width());
    const TWaveArea area{0, 0, image.Width(), image.Height() / channels, 0};
    const uint32_t length = to - from;
    if (!take.Store().Open()) return false;
    const bool stale = ComputeAndDrawWaveform(take, display, image, from, length, from, to, area);
    take.Store().Close();
    // A view of fewer frames than columns is drawn frame by frame and always stays stale.
    return !stale || length < display.Columns(channels);
}
