#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct soxr;

// libsoxr's high-quality rate conversion of interleaved float frames.
class THighQualityResampler {
public:
    THighQualityResampler(double inputRate, double outputRate, unsigned channels);
    ~THighQualityResampler();
    THighQualityResampler(const THighQualityResampler&) = delete;
    THighQualityResampler& operator=(const THighQualityResampler&) = delete;

    // False when libsoxr could not be set up.
    bool Valid() const { return soxr_ != nullptr; }
    // Converts frames of input, appending what comes out; with input null,
    // drains what is left. False on a libsoxr error.
    bool Process(const float* input, size_t frames, std::vector<float>& output);

private:
    soxr* soxr_ = nullptr;
    unsigned channels_;
    double ratio_;
};
