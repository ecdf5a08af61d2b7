#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TSample;
class TStatusLine;

// Columns and frequency bands per channel of a spectrogram by its accuracy
// (0 "Very fine", 1 "Fine", 2 "Coarse (fast)"); the FFT size is 2 × bands.
struct TSpectrogramResolution {
    uint16_t width = 0;
    uint16_t bands = 0;
};
// False for an accuracy other than 0, 1 and 2.
bool SpectrogramResolution(int16_t accuracy, uint16_t channels, TSpectrogramResolution& out);

// R / (2 · bandWidth) Hz for SpectrogramBandWidth 1, 2 or 4; at least 1 Hz,
// and a band width below 1 counts as 1.
uint32_t SpectrogramMaxFrequency(uint32_t samplesPerSec, int16_t bandWidth);

// Half the frames between the blocks of neighbouring columns:
// ⌊(markLength − ⌊width/2⌋) / (2·width)⌋ − 1, but never below 0, so a short
// range repeats its first column instead of stepping before the mark.
uint32_t SpectrogramHop(uint32_t markLength, uint16_t width);

// Ranges of more than 512 frames can be analysed; a shorter mark shows
// "Marked area is too small for spectrogram." and gives false.
constexpr uint32_t kSpectrogramMinFrames = 513;
bool CheckSpectrogramRange(const TSample& take);

// The image as palette indices 0 … 236 (see palette.h), row-major, channel
// ch in rows ch·bands … ch·bands + bands − 1 with its highest band on top.
struct TSpectrogramImage {
    uint16_t width = 0;
    uint16_t bands = 0;
    uint16_t channels = 0;
    uint32_t markStart = 0;
    uint32_t markLength = 0;
    uint32_t maxFrequency = 0;
    std::vector<uint8_t> pixels;

    uint16_t Height() const { return uint16_t(bands * channels); }
    uint8_t At(uint32_t column, uint32_t row) const { return pixels[size_t(row) * width + column]; }
    // Row of bin k (1 … bands) of a channel.
    uint32_t RowOf(int channel, uint32_t k) const { return uint32_t(channel + 1) * bands - k; }
};

enum class TSpectrogramOutcome {
    Complete,
    Cancelled,  // a halt was requested for the take; the image is incomplete
    NoImage,    // unknown accuracy, arrays not available, or the store would not open
};

// Computes the spectrogram of the take's marked range: one Hamming-windowed
// FFT per channel per column pair, the two columns' blocks packed as re and
// im. Shows "Calculating spectrogram" progress, keeps the take busy reading
// and pumps events (a halt cancels; the halting side has then already
// released the take's activity). status may be null.
TSpectrogramOutcome ComputeSpectrogram(TSample& take, int16_t accuracy, int16_t bandWidth, TStatusLine* status,
                                       TSpectrogramImage& image);
