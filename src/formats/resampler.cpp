#include "resampler.h"

#include <soxr.h>

#include <cmath>

THighQualityResampler::THighQualityResampler(double inputRate, double outputRate, unsigned channels)
    : channels_(channels), ratio_(outputRate / inputRate) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(inputRate, outputRate, channels, &error, &io, &quality, nullptr);
    if (error) soxr_ = nullptr;
}

THighQualityResampler::~THighQualityResampler() {
    if (soxr_) soxr_delete(soxr_);
}

bool THighQualityResampler::Process(const float* input, size_t frames, std::vector<float>& output) {
    // Room for what this input gives, and more while draining.
    const size_t room = size_t(std::ceil(double(frames) * ratio_)) + 1024;
    size_t used = 0;
    do {
        const size_t before = output.size();
        output.resize(before + room * channels_);
        size_t done = 0, made = 0;
        const soxr_error_t error =
            soxr_process(soxr_, input ? input + used * channels_ : nullptr, input ? frames - used : 0, &done,
                         output.data() + before, room, &made);
        output.resize(before + made * channels_);
        if (error) return false;
        used += done;
        // Draining ends when nothing more comes out, input when it is all taken
        // (or when libsoxr takes none and gives none).
        if (made == 0 && (!input || done == 0)) return true;
    } while (!input || used < frames);
    return true;
}
