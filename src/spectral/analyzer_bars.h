#pragma once
#include <cstdint>

#include "spectral/transform_arrays.h"

struct TPcmFormat;

// 64 bands (a 128-point transform) with a numeric coprocessor, else 16.
uint16_t AnalyzerBands(bool coprocessor);

// The transform behind the realtime analyzer's bars: the N = 2·bands frames
// just played from a playback buffer, channel 0 in re and channel 1 (stereo)
// in im, Hamming-windowed.
class TAnalyzerTransform {
public:
    TAnalyzerTransform(TMessages& messages, uint16_t bands);

    bool Ready() const { return arrays_.Ready(); }
    uint16_t Bands() const { return bands_; }

    // Transforms frames position − N … position − 1 of a buffer of bufferFrames
    // frames in the take's format. False, with the last transform kept, when
    // position ≤ N or past the buffer's end.
    bool Analyse(const TPcmFormat& format, const uint8_t* buffer, uint32_t bufferFrames, uint32_t position);

    // Steps of band i (bin i + 1) of a channel on a scale of height pixels:
    // the white part above the bar.
    int32_t BarSteps(int channel, uint16_t band, int32_t height);

private:
    uint16_t bands_;
    TTransformArrays arrays_;
};

// Horizontal extent of band i of a channel among channels panels spread over
// totalWidth pixels from x0, with 20 pixels between panels. right is one past
// the bar, so neighbouring bars touch.
struct TBarSpan {
    int32_t left;
    int32_t right;
};
TBarSpan AnalyzerBarSpan(int channel, int channels, uint16_t band, uint16_t bands, int32_t totalWidth,
                         int32_t x0);
