/*
 * Feeds the selected samples to a libebur128 state block by block, then asks it for the results.
 * The return value tells whether the reading ran through, out.measured whether the library
 * delivered figures, so true with measured false is a regular outcome.
 */
#include "loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <memory>

#include "core/sample.h"
#include "range_scan.h"

namespace {

struct TStateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

}  // namespace

bool MeasureLoudness(TSample& take, bool truePeak, TStatusLine* status, TLoudness& out) {
    int channels = 0;
    // The state's channel count must match the interleaving of the samples fed to it.
    for (int c = 0; c < take.Format().channels && c < 2; ++c)
        if (take.ChannelSelection() & ChannelBit(c)) ++channels;
    out = {};
    const int mode = EBUR128_MODE_I | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0);
    std::unique_ptr<ebur128_state, TStateDeleter> state(
        channels == 0 ? nullptr : ebur128_init(unsigned(channels), take.Format().samplesPerSec, mode));
    if (!state) return true;
    bool added = true;
    const bool read = ScanSelectedSamples(take, "Measuring loudness", status,
                                          [&](const int16_t* samples, uint32_t frames, int) {
                                              // A failure is only noted, as the callback returns
                                              // nothing; the check after the scan picks it up.
                                              if (ebur128_add_frames_short(state.get(), samples, frames) != EBUR128_SUCCESS)
                                                  added = false;
                                          });
    if (!read) return false;
    if (!added || ebur128_loudness_global(state.get(), &out.integrated) != EBUR128_SUCCESS) return true;
    for (int c = 0; truePeak && c < channels; ++c) {
        double peak = 0;
        if (ebur128_true_peak(state.get(), unsigned(c), &peak) != EBUR128_SUCCESS) return true;
        // The higher peak of the channels counts, not their sum.
        out.truePeak = std::max(out.truePeak, peak);
    }
    out.measured = true;
    return true;
}
