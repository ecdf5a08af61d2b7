#pragma once
#include <cstdint>
#include <vector>

#include "waveform_cache.h"

class TSample;

// Grey values of a waveform image.
enum : uint8_t { kImageBackground = 255, kImageWaveform = 0, kImageClipping = 128 };

// A waveform drawn into memory, one byte per pixel: the background, the
// waveform's pixels, and those of columns that reach full scale. Lines leave
// out their end point; text and fills are not drawn (an image has no ruler).
class TWaveformImage : public TWaveformSink {
public:
    TWaveformImage(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row by row from the top.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    uint8_t At(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

    void Line(int x0, int y0, int x1, int y1, TPen pen) override;
    void FillRect(int, int, int, int) override {}
    void Text(int, int, const std::string&, TTextAlign, bool) override {}
    bool RepaintRequested() override { return false; }
    void InvalidateArea(int, int, int, int) override {}

private:
    void Plot(int x, int y, uint8_t value);

    int width_, height_;
    std::vector<uint8_t> pixels_;
};

// Frames [from, to) of the take drawn through the waveform's column code:
// one column a pixel, the channels stacked from the top, each height /
// channels pixels high with its baseline in the middle. False when the
// take's file could not be read.
bool DrawWaveformImage(TSample& take, uint32_t from, uint32_t to, TWaveformImage& image);
