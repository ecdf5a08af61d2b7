// The equalizer file reader, and what the dialog's Load does with the bands:
// they are kept as read (and go to the settings file and back), their
// positions, within the sliders' range −30 … 30, drive the response plot and
// then equalize a short stereo take.
#include <algorithm>
#include <cstdlib>

#include "core/profile.h"
#include "effects/equalizer.h"
#include "core/context_progress.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = WriteFuzzInput(data, size, "input.EQ");
    const std::array<TEqualizerBand, 6> read = ReadEqualizerFile(path);

    TEqualizerSettings kept;
    std::copy(read.begin(), read.end(), kept.bands.begin());
    TProfile settings(FuzzDir() / "tamso.ini");
    WriteEqualizerSettings(settings, kept);
    ReadEqualizerSettings(settings, kept);

    std::array<TEqualizerBand, 6> bands = read;
    for (TEqualizerBand& band : bands) band.position = int16_t(std::clamp<int>(band.position, -30, 30));
    TEqualizerResponse response(44100);
    response.Update(bands, 0);
    for (int k = 0; k <= 64; ++k) {
        const float v = response.ResponseAt(k / 64.0);
        if (!(v >= 0 && v <= 1)) std::abort();  // the plot's range
    }

    int32_t centres[6];
    float bandwidths[6], gains[6];
    for (int i = 0; i < 6; ++i) {
        centres[i] = bands[i].centre;
        bandwidths[i] = bands[i].bandwidth;
        gains[i] = float(PositionGain(bands[i].position));
    }
    const auto take = MakeFuzzTake(256, 2);
    TContextProgress quiet(take->Services(), nullptr, 0);
    Equalize(*take, centres, bandwidths, gains, 6, 1.0f, quiet);
    return 0;
}
