#include "loudness.h"

#include <ebur128.h>

#include <algorithm>

#include "core/sample.h"
#include "range_scan.h"

namespace {

int ChannelOf(TLoudnessWeight weight) {
    switch (weight) {
        case TLoudnessWeight::Front: return EBUR128_LEFT;
        case TLoudnessWeight::Surround: return EBUR128_LEFT_SURROUND;
        case TLoudnessWeight::Excluded: return EBUR128_UNUSED;
    }
    return EBUR128_UNUSED;
}

}  // namespace

struct TLoudnessMeter::TState {
    ebur128_state* meter;
    ~TState() { ebur128_destroy(&meter); }
};

TLoudnessMeter::TLoudnessMeter(uint32_t rate, const std::vector<TLoudnessWeight>& weights, bool truePeak)
    : channels_(unsigned(weights.size())), truePeak_(truePeak) {
    const int mode = EBUR128_MODE_I | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0);
    if (channels_ == 0) return;
    if (ebur128_state* meter = ebur128_init(channels_, rate, mode)) state_.reset(new TState{meter});
    for (unsigned c = 0; state_ && c < channels_; ++c)
        if (ebur128_set_channel(state_->meter, c, ChannelOf(weights[c])) != EBUR128_SUCCESS) failed_ = true;
}

TLoudnessMeter::~TLoudnessMeter() = default;

void TLoudnessMeter::Add(const int16_t* samples, uint32_t frames) {
    if (state_ && ebur128_add_frames_short(state_->meter, samples, frames) != EBUR128_SUCCESS) failed_ = true;
}

void TLoudnessMeter::Add(const float* samples, uint32_t frames) {
    if (state_ && ebur128_add_frames_float(state_->meter, samples, frames) != EBUR128_SUCCESS) failed_ = true;
}

TLoudness TLoudnessMeter::Result() const {
    TLoudness out;
    if (!state_ || failed_ || ebur128_loudness_global(state_->meter, &out.integrated) != EBUR128_SUCCESS) return {};
    for (unsigned c = 0; truePeak_ && c < channels_; ++c) {
        double peak = 0;
        if (ebur128_true_peak(state_->meter, c, &peak) != EBUR128_SUCCESS) return {};
        out.truePeak = std::max(out.truePeak, peak);
    }
    out.measured = true;
    return out;
}

bool MeasureLoudness(TSample& take, bool truePeak, TStatusLine* status, TLoudness& out) {
    int channels = 0;
    for (int c = 0; c < take.Format().channels && c < 2; ++c)
        if (take.ChannelSelection() & ChannelBit(c)) ++channels;
    out = {};
    if (channels == 0) return true;
    TLoudnessMeter meter(take.Format().samplesPerSec, std::vector<TLoudnessWeight>(size_t(channels), TLoudnessWeight::Front),
                         truePeak);
    const bool read = ScanSelectedSamples(take, "Measuring loudness", status,
                                          [&](const int16_t* samples, uint32_t frames, int) { meter.Add(samples, frames); });
    if (!read) return false;
    out = meter.Result();
    return true;
}
