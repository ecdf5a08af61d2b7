#include "spectral/spectrum.h"

#include <utility>

#include "core/app_context.h"
#include "core/sample.h"
#include "spectral/analysis_block.h"
#include "spectral/fft.h"
#include "spectral/level_mapping.h"
#include "spectral/transform_arrays.h"
#include "spectral/window_function.h"

uint32_t SpectrumBlockStart(uint32_t markStart, uint32_t length) {
    // The 64-bit sum cannot wrap for a late mark. With length 5000 and a mark at 4500, 5524
    // exceeds 5000 and the block starts at 3976.
    if (uint64_t(markStart) + kSpectrumPoints > length) return length - kSpectrumPoints;
    return markStart;
}

bool CheckSpectrumLength(const TSample& take) {
    if (take.Length() >= kSpectrumPoints) return true;
    take.Services().ErrorBox("Take is too small to create spectrum.", "");
    return false;
}

bool ComputeSpectrum(TSample& take, TSpectrum& spectrum) {
    spectrum = TSpectrum();
    if (!CheckSpectrumLength(take)) return false;
    TTransformArrays arrays(take.Services(), kSpectrumPoints);
    if (!arrays.Ready()) return false;
    const uint32_t start = SpectrumBlockStart(take.Mark().From(), take.Length());
    if (!take.Store().Open()) return false;
    const uint16_t channels = take.Format().channels;
    std::vector<std::vector<float>> magnitude(channels, std::vector<float>(kSpectrumPoints));
    for (int ch = 0; ch < channels; ++ch) {
        ReadAnalysisBlock(take, arrays.data, start, start, ch, kSpectrumPoints, 0);
        ApplyWindow(arrays.data, arrays.window, false);
        Fft(kSpectrumPoints, arrays.data, arrays.work, arrays.twiddles);
        const TComplex* x = arrays.data.Data();
        for (uint32_t k = 0; k < kSpectrumPoints; ++k) magnitude[ch][k] = BinMagnitude(x[k], kSpectrumPoints);
    }
    take.Store().Close();
    spectrum.sampleRate = take.Format().samplesPerSec;
    spectrum.channels = channels;
    spectrum.blockStart = start;
    spectrum.magnitude = std::move(magnitude);
    return true;
}

uint32_t SpectrumColumnBin(int32_t column, int32_t plotWidth) {
    // For a plot 512 wide, column 0 shows bin 2 and column 511 shows 510 + 2 = 512.
    return uint32_t(column * 511 / plotWidth + 2);
}
