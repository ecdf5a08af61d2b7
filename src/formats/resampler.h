#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

// libsoxr's high-quality rate conversion of interleaved float frames. Rates
// further apart than one libsoxr conversion handles (it fails somewhere
// beyond a ratio of 700000) are converted in steps, each at most
// kMaxStepRatio apart.
class THighQualityResampler {
public:
    static constexpr double kMaxStepRatio = 65536;

    THighQualityResampler(double inputRate, double outputRate, unsigned channels);
    ~THighQualityResampler();
    THighQualityResampler(const THighQualityResampler&) = delete;
    THighQualityResampler& operator=(const THighQualityResampler&) = delete;

    // False when libsoxr could not be set up.
    bool Valid() const { return valid_; }
    // Converts up to frames of input, adding at most room frames of output
    // to output; with input null, drains what is left. used is set to the
    // input frames taken, which may be fewer than given when the room is
    // full: the rest is given again. False on a libsoxr error.
    bool Process(const float* input, size_t frames, size_t& used, size_t room, std::vector<float>& output);

private:
    // One conversion, and what it made that the next one has yet to take.
    struct TStep {
        soxr* converter = nullptr;
        std::vector<float> made;
        size_t size = 0, taken = 0;  // frames in made, and of them taken
        bool drained = false;        // it will make nothing more
    };
    // Makes up to room frames of step k's output at out (made of them):
    // step 0 converts the caller's input, each later one what the step
    // before it made. drained tells that step k has made everything.
    bool Run(size_t k, const float* input, size_t frames, size_t& used, float* out, size_t room, size_t& made,
             bool& drained);

    unsigned channels_;
    std::vector<TStep> steps_;
    bool valid_ = true;
};
