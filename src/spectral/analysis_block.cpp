#include "spectral/analysis_block.h"

#include <algorithm>

#include "core/sample.h"

namespace {

inline float Point(TSample& take, uint64_t frame, int channel) {
    if (frame >= take.Length()) return 0.0f;
    return float(take.ReadSample(uint32_t(frame), channel) / 32767.0);
}

}  // namespace

bool ReadAnalysisBlock(TSample& take, TComplexArray& data, uint32_t startA, uint32_t startB, int channel,
                       uint32_t count, uint32_t maxFrequency) {
    if (take.Store().OpenCount() == 0 || !data.Locked() || data.Count() < count) return false;
    const uint64_t rate = take.Format().samplesPerSec;
    const uint64_t highest = std::max<uint64_t>(maxFrequency == 0 ? rate / 2 : maxFrequency, 1);
    TComplex* x = data.Data();
    // The two starts usually lie far apart: one pass per start keeps the
    // store's read window on one stretch instead of refilling it every point.
    for (uint32_t i = 0; i < count; ++i) x[i].re = Point(take, startA + i * rate / 2 / highest, channel);
    for (uint32_t i = 0; i < count; ++i)
        x[i].im = startA == startB ? 0.0f : Point(take, startB + i * rate / 2 / highest, channel);
    return true;
}
