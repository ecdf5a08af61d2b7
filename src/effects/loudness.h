#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/loudness_weight.h"

class TSample;
class TStatusLine;

// The integrated loudness in LUFS after EBU R128 (libebur128; −infinity
// when the sound is silent or shorter than one 400 ms gating block) and,
// when asked for, the true peak as a fraction of full scale (oversampled, so
// it can lie above 1). Not measured: the library takes no rate below 16 Hz.
struct TLoudness {
    bool measured = false;
    double integrated = 0;
    double truePeak = 0;
};

// Measures interleaved frames whose channels count with the given weights.
class TLoudnessMeter {
public:
    TLoudnessMeter(uint32_t rate, const std::vector<TLoudnessWeight>& weights, bool truePeak);
    ~TLoudnessMeter();
    TLoudnessMeter(const TLoudnessMeter&) = delete;
    TLoudnessMeter& operator=(const TLoudnessMeter&) = delete;

    void Add(const int16_t* samples, uint32_t frames);
    void Add(const float* samples, uint32_t frames);
    // Not measured when the library refused the rate, the channels or a block.
    TLoudness Result() const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
    unsigned channels_;
    bool truePeak_;
    bool failed_ = false;
};

// The loudness of the selected channels of a take's marked range, each a
// front channel (a single selected channel counts as one channel of weight
// 1). Read with the progress text "Measuring loudness"; false when the store
// cannot be opened or a halt stopped the reading.
bool MeasureLoudness(TSample& take, bool truePeak, TStatusLine* status, TLoudness& out);
