#include "spectral/spectrogram_image.h"

#include <string>

#include "core/app_context.h"
#include "core/sample.h"
#include "core/status_line.h"
#include "spectral/analysis_block.h"
#include "spectral/fft.h"
#include "spectral/level_mapping.h"
#include "spectral/palette.h"
#include "spectral/transform_arrays.h"
#include "spectral/window_function.h"

namespace {

const char* const kProgressText = "Calculating spectrogram";

// Writes columns x and x + 1 of one channel from their packed transform.
// When both columns read the same frames the block was read into re alone,
// and column x + 1 repeats column x.
void StoreColumnPair(const TComplex* transform, uint32_t n, int channel, uint32_t x, bool sameFrames,
                     TSpectrogramImage& image) {
    for (int j = 0; j < 2; ++j) {
        const int packed = sameFrames ? 0 : j;
        for (uint32_t i = 0; i < image.bands; ++i) {
            const TComplex bin = ChannelBin(transform, i + 1, n, packed);
            const int32_t steps = DisplaySteps(BinMagnitude(bin, n), kPaletteEntries);
            // Steps count down from the top level, while indices grow with loudness: −30 dB is 59
            // steps and becomes index 177. Steps lie in 0 to 236, so the result fits a byte.
            // Writing x + 1 relies on an even image width, which 640, 320 and 160 are.
            image.pixels[size_t(image.RowOf(channel, i + 1)) * image.width + x + j] =
                uint8_t(kPaletteEntries - steps);
        }
    }
}

// Every column pair of every channel; false when a halt was requested.
bool ComputeColumns(TSample& take, TTransformArrays& arrays, uint32_t hop, TStatusLine* status,
                    TSpectrogramImage& image) {
    const uint32_t n = arrays.Points();
    const int16_t takeNumber = take.TakeNumber();
    for (uint32_t x = 0; x < image.width; x += 2) {
        const uint32_t posA = image.markStart + 2 * x * hop;
        const uint32_t posB = posA + 2 * hop;
        for (int ch = 0; ch < image.channels; ++ch) {
            ReadAnalysisBlock(take, arrays.data, posA, posB, ch, n, image.maxFrequency);
            ApplyWindow(arrays.data, arrays.window, false);
            if (take.Services().PumpOne(takeNumber)) return false;
            Fft(n, arrays.data, arrays.work, arrays.twiddles);
            StoreColumnPair(arrays.data.Data(), n, ch, x, posA == posB, image);
            if (take.Services().PumpOne(takeNumber)) return false;
            if (status) status->ShowProgress(kProgressText, x, image.width);
        }
    }
    return true;
}

}  // namespace

bool SpectrogramResolution(int16_t accuracy, uint16_t channels, TSpectrogramResolution& out) {
    if (accuracy < 0 || accuracy > 2 || channels < 1 || channels > 2) return false;
    // Fine accuracy (1) in stereo gives 320 columns and 256 / 2 = 128 bands per channel, so the
    // channels stacked on each other keep the image height of a mono take. The channel test above
    // also rules out a division by zero.
    out.width = uint16_t(640 >> accuracy);
    out.bands = uint16_t((512 >> accuracy) / channels);
    return true;
}

uint32_t SpectrogramMaxFrequency(uint32_t samplesPerSec, int16_t bandWidth) {
    const uint32_t divisor = 2 * uint32_t(bandWidth < 1 ? 1 : bandWidth);
    // At 44100 samples per second a band width of 2 gives 44100 / 4 = 11025 Hz.
    const uint32_t highest = samplesPerSec / divisor;
    return highest == 0 ? 1 : highest;
}

uint32_t SpectrogramHop(uint32_t markLength, uint16_t width) {
    const uint32_t half = width / 2u;
    // This test must precede the unsigned subtraction, which would otherwise wrap to a huge hop.
    // For 44100 frames and width 640, (44100 − 320) / 1280 is 34, so the hop is 33.
    if (width == 0 || markLength < half) return 0;
    const uint32_t steps = (markLength - half) / (2u * width);
    return steps == 0 ? 0 : steps - 1;
}

bool CheckSpectrogramRange(const TSample& take) {
    if (take.Mark().Length() >= kSpectrogramMinFrames) return true;
    take.Services().ErrorBox("Marked area is too small for spectrogram.", "");
    return false;
}

TSpectrogramOutcome ComputeSpectrogram(TSample& take, int16_t accuracy, int16_t bandWidth, TStatusLine* status,
                                       TSpectrogramImage& image) {
    TSpectrogramResolution resolution;
    const uint16_t channels = take.Format().channels;
    if (!SpectrogramResolution(accuracy, channels, resolution)) return TSpectrogramOutcome::NoImage;
    image.width = resolution.width;
    image.bands = resolution.bands;
    image.channels = channels;
    image.markStart = take.Mark().From();
    image.maxFrequency = SpectrogramMaxFrequency(take.Format().samplesPerSec, bandWidth);
    image.pixels.assign(size_t(image.width) * image.Height(), 0);

    TTransformArrays arrays(take.Services(), 2u * image.bands);
    if (!arrays.Ready()) return TSpectrogramOutcome::NoImage;

    image.markLength = take.Mark().Length();
    const uint32_t hop = SpectrogramHop(image.markLength, image.width);
    if (!take.Store().Open()) return TSpectrogramOutcome::NoImage;

    const std::string previous =
        status ? status->SetText(std::string(kProgressText) + " - 0% done") : std::string();
    take.PushActivity(kActivityReading);
    take.Services().TakeStateChanged();
    const bool complete = ComputeColumns(take, arrays, hop, status, image);
    take.Store().Close();
    if (!complete) return TSpectrogramOutcome::Cancelled;
    take.PopActivity();
    take.Services().TakeStateChanged();
    if (status) status->SetText(previous);
    return TSpectrogramOutcome::Complete;
}
