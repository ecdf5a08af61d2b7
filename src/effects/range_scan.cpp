#include "range_scan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/app_context.h"
#include "core/sample.h"
#include "core/status_line.h"
#include "effect_frame.h"

namespace {

constexpr uint32_t kScanFrames = 4096;

}  // namespace

bool ScanSelectedSamples(TSample& take, const char* text, TStatusLine* status, const TScanBlock& block) {
    if (!take.Store().Open()) return false;
    take.PushActivity(kActivityReading);
    take.Services().TakeStateChanged();
    if (status) status->ShowProgress(text, 0, 1, 0, 1, 1, true);
    const TChannelList channels(take);
    const TPcmFormat& format = take.Format();
    const uint32_t start = take.Mark().From(), length = take.Mark().Length();
    std::vector<uint8_t> bytes(size_t(kScanFrames) * format.blockAlign);
    std::vector<int16_t> samples(size_t(kScanFrames) * 2);
    bool halted = false, failed = false;
    for (uint32_t done = 0; done < length && !halted && !failed; done += kScanFrames) {
        const uint32_t n = std::min(kScanFrames, length - done);
        failed = !take.Store().ReadBlock(take.FrameOffset(start + done), bytes.data(), n * format.blockAlign);
        if (failed) break;
        for (uint32_t f = 0; f < n; ++f)
            for (int k = 0; k < channels.count; ++k)
                samples[size_t(f) * channels.count + k] = TSample::ReadImageSample(format, bytes.data(), f, channels.channel[k]);
        block(samples.data(), n, channels.count);
        if (status) status->ShowProgress(text, done + n, length, 0, 1, 1);
        halted = take.Services().PumpOne(take.TakeNumber());
    }
    // The halt command pops the activity itself.
    if (!halted) take.PopActivity();
    take.Store().Close();
    take.Services().TakeStateChanged();
    return !halted && !failed;
}

bool ScanPeak(TSample& take, TStatusLine* status, int32_t& peak) {
    int32_t largest = 0;
    const bool ok = ScanSelectedSamples(take, "Scanning peak", status, [&](const int16_t* s, uint32_t frames, int channels) {
        // Widened to 32 bits before abs, as 32768, the size of the lowest sample, does not fit 16.
        for (size_t i = 0; i < size_t(frames) * channels; ++i) largest = std::max(largest, std::abs(int32_t(s[i])));
    });
    // A partial maximum is not handed out: peak keeps its old value when the scan fails or is
    // halted.
    if (ok) peak = largest;
    return ok;
}

double SampleDecibels(double level) {
    // A level of 32768 gives 0 dB and 16384 about −6.02 dB.
    return level > 0 ? 20.0 * std::log10(level / 32768.0) : -std::numeric_limits<double>::infinity();
}
