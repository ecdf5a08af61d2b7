#include "resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace {

// Frames a step hands on to the next at a time.
constexpr size_t kStepFrames = 8192;

}  // namespace

THighQualityResampler::THighQualityResampler(double inputRate, double outputRate, unsigned channels)
    : channels_(channels) {
    const double ratio = outputRate / inputRate;
    const int count = std::max(1, int(std::ceil(std::abs(std::log(ratio)) / std::log(kMaxStepRatio))));
    steps_.resize(size_t(count));
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    double from = inputRate;
    for (int k = 0; k < count; ++k) {
        const double to = k + 1 == count ? outputRate : inputRate * std::pow(ratio, double(k + 1) / count);
        soxr_error_t error = nullptr;
        steps_[size_t(k)].converter = soxr_create(from, to, channels, &error, &io, &quality, nullptr);
        if (error) {
            steps_[size_t(k)].converter = nullptr;
            valid_ = false;
        }
        from = to;
    }
}

THighQualityResampler::~THighQualityResampler() {
    for (const TStep& step : steps_)
        if (step.converter) soxr_delete(step.converter);
}

bool THighQualityResampler::Process(const float* input, size_t frames, size_t& used, size_t room,
                                    std::vector<float>& output) {
    const size_t before = output.size();
    output.resize(before + room * channels_);
    size_t made = 0;
    bool drained = false;
    used = 0;
    const bool ok = Run(steps_.size() - 1, input, frames, used, output.data() + before, room, made, drained);
    output.resize(before + made * channels_);
    return ok;
}

bool THighQualityResampler::Run(size_t k, const float* input, size_t frames, size_t& used, float* out, size_t room,
                                size_t& made, bool& drained) {
    made = 0;
    drained = false;
    while (made < room) {
        const float* in = nullptr;
        size_t available = 0;
        bool ended;  // nothing more comes in
        if (k == 0) {
            if (input) in = input + used * channels_, available = frames - used;
            ended = !input;
        } else {
            TStep& before = steps_[k - 1];
            if (before.taken == before.size && !before.drained) {
                before.made.resize(kStepFrames * channels_);
                before.taken = 0;
                if (!Run(k - 1, input, frames, used, before.made.data(), kStepFrames, before.size, before.drained))
                    return false;
            }
            available = before.size - before.taken;
            if (available > 0) in = before.made.data() + before.taken * channels_;
            ended = before.drained && available == 0;
        }
        if (available == 0 && !ended) return true;
        size_t took = 0, gave = 0;
        // A null input tells libsoxr that the input has ended.
        if (soxr_process(steps_[k].converter, in, available, &took, out + made * channels_, room - made, &gave)) return false;
        if (k == 0) used += took;
        else steps_[k - 1].taken += took;
        made += gave;
        if (ended && gave == 0) {
            drained = true;
            return true;
        }
        // With room for output libsoxr takes what it is given.
        if (!ended && took == 0 && gave == 0) return false;
    }
    return true;
}
