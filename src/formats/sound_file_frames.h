#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/loudness_weight.h"

struct sf_private_tag;

// Every channel of a sound file that libsndfile reads, as interleaved 32-bit
// float frames (full scale ±1), before any choice of channels.
class TSoundFileFrames {
public:
    TSoundFileFrames();
    ~TSoundFileFrames();

    // False, without a message, when libsndfile cannot read the file or it is
    // not a regular file.
    bool Open(const std::filesystem::path& path);
    int Channels() const { return channels_; }
    uint32_t Rate() const { return rate_; }
    // What the header says; MPEG files estimate it.
    uint64_t Frames() const { return frames_; }
    // The weight of each channel in the file's loudness, from its channel
    // map or the usual order of its channel count.
    const std::vector<TLoudnessWeight>& Weights() const { return weights_; }
    // The next frames, 0 at the end (or when the stream stops decoding).
    uint32_t Read(std::vector<float>& samples);

private:
    struct TCloser {
        void operator()(sf_private_tag* file) const;
    };
    std::unique_ptr<sf_private_tag, TCloser> file_;
    int channels_ = 0;
    uint32_t rate_ = 0;
    uint64_t frames_ = 0;
    std::vector<TLoudnessWeight> weights_;
};
