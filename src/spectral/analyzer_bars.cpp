#include "spectral/analyzer_bars.h"

#include "core/sample.h"
#include "spectral/fft.h"
#include "spectral/level_mapping.h"
#include "spectral/window_function.h"

uint16_t AnalyzerBands(bool coprocessor) { return coprocessor ? 64 : 16; }

TAnalyzerTransform::TAnalyzerTransform(TMessages& messages, uint16_t bands)
    : bands_(bands), arrays_(messages, 2u * bands) {}

bool TAnalyzerTransform::Analyse(const TPcmFormat& format, const uint8_t* buffer, uint32_t bufferFrames,
                                 uint32_t position) {
    const uint32_t n = arrays_.Points();
    // These tests come before the data array is written, so a refused call leaves the previous
    // spectrum for BarSteps. They also keep position − n below from wrapping around.
    if (!Ready() || position <= n || position > bufferFrames) return false;
    TComplex* x = arrays_.data.Data();
    const bool stereo = format.channels == 2;
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t frame = position - n + j;
        x[j].re = float(TSample::ReadImageSample(format, buffer, frame, 0) / 32767.0);
        x[j].im = stereo ? float(TSample::ReadImageSample(format, buffer, frame, 1) / 32767.0) : 0.0f;
    }
    ApplyWindow(arrays_.data, arrays_.window, false);
    return Fft(n, arrays_.data, arrays_.work, arrays_.twiddles);
}

int32_t TAnalyzerTransform::BarSteps(int channel, uint16_t band, int32_t height) {
    const uint32_t n = arrays_.Points();
    if (!Ready() || band >= bands_) return height;
    // Bin 0, the constant part, is skipped: with 16 bands n is 32 and the bands read bins 1 to 16.
    return DisplaySteps(BinMagnitude(ChannelBin(arrays_.data.Data(), band + 1u, n, channel), n), height);
}

TBarSpan AnalyzerBarSpan(int channel, int channels, uint16_t band, uint16_t bands, int32_t totalWidth,
                         int32_t x0) {
    // Two channels over 660 pixels give panels of (660 − 20) / 2 = 320 pixels, the second at x0 +
    // 340. With 64 bands, band 0 of the first panel gets x0 to x0 + 6 and band 1 starts at x0 + 5.
    const int32_t barWidth = (totalWidth - (20 * channels - 20)) / channels;
    const int32_t panelLeft = x0 + channel * (barWidth + 20);
    return {panelLeft + barWidth * band / bands, panelLeft + barWidth * (band + 1) / bands + 1};
}
