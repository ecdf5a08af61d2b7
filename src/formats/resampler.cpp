#include "resampler.h"

#include <soxr.h>

THighQualityResampler::THighQualityResampler(double inputRate, double outputRate, unsigned channels)
    : channels_(channels) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(inputRate, outputRate, channels, &error, &io, &quality, nullptr);
    if (error) soxr_ = nullptr;
}

THighQualityResampler::~THighQualityResampler() {
    if (soxr_) soxr_delete(soxr_);
}

bool THighQualityResampler::Process(const float* input, size_t frames, size_t& used, size_t room,
                                    std::vector<float>& output) {
    const size_t before = output.size();
    output.resize(before + room * channels_);
    size_t made = 0;
    used = 0;
    const soxr_error_t error = soxr_process(soxr_, input, input ? frames : 0, &used, output.data() + before, room, &made);
    output.resize(before + made * channels_);
    return error == nullptr;
}
