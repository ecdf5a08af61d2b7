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
    // Converts up to frames of input, adding at most room frames of output
    // to output; with input null, drains what is left. used is set to the
    // input frames taken, which may be fewer than given when the room is
    // full: the rest is given again. False on a libsoxr error.
    bool Process(const float* input, size_t frames, size_t& used, size_t room, std::vector<float>& output);

private:
    soxr* soxr_ = nullptr;
    unsigned channels_;
};
