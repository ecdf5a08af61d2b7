#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "pcm_format.h"

// The level of one channel as the meters show it, in fractions of full scale
// (a sample of −32768 is 1).
struct TChannelLevel {
    double peak = 0;  // the loudest sample, falling by kFallDbPerSecond once the sound is quieter
    double rms = 0;   // over the last kRmsSeconds (a full-scale square is 1, a full-scale sine 0.707)
    double hold = 0;  // the highest peak of the last kHoldSeconds
    bool clipped = false;  // a sample reached full scale since the last ResetClip
};

// Peak and RMS levels of the sound a transfer moves, per channel, computed
// from the PCM bytes of its buffers as they pass (the file is not read
// again). Time is the stream's own, counted in frames: the sound is cut into
// blocks of kBlockSeconds, and a block counts once Advance says it has been
// heard (playback: the device position) or at once (recording, monitoring:
// the buffers come back after they were filled).
class TLevelMeter {
public:
    static constexpr double kBlockSeconds = 0.01;
    static constexpr double kRmsSeconds = 0.3;
    static constexpr double kHoldSeconds = 2.0;
    static constexpr double kFallDbPerSecond = 20.0;
    // Blocks fed but not yet heard are kept up to this many; older ones are
    // counted at once, so that a stream nobody advances costs no memory.
    static constexpr size_t kMaxPendingBlocks = 4096;

    // A new stream in format: the levels at silence, nothing pending. The
    // clip indicators stay lit.
    void Start(const TPcmFormat& format);
    // The stream has ended: the levels at silence, the clip indicators kept.
    void Silence();
    // The next bytes of the stream, in the take's encoding; a frame split
    // between two calls is completed by the second.
    void Feed(const uint8_t* data, uint32_t bytes);
    // The stream has been heard up to frame heard (counted from its start).
    void Advance(uint64_t heard);
    // Everything fed has been heard.
    void AdvanceAll() { Advance(UINT64_MAX); }

    int Channels() const { return channels_; }
    const TChannelLevel& Level(int channel) const { return levels_[size_t(channel & 1)]; }
    bool AnyClipped() const { return levels_[0].clipped || levels_[1].clipped; }
    void ResetClip();

    // 20 log10 of a level; −infinity for silence.
    static double Decibels(double level);

private:
    struct TBlock {
        uint64_t end = 0;  // frame after its last
        uint32_t frames = 0;
        std::array<int32_t, 2> peak{};   // largest |sample|, up to 32768
        std::array<double, 2> squares{};  // sum of sample²
        std::array<bool, 2> clipped{};
    };
    void CountBlock(const TBlock& block);
    void AddSample(int channel, int32_t value);

    TPcmFormat format_{};
    int channels_ = 0;
    uint32_t bytesPerSample_ = 2;
    uint32_t blockFrames_ = 1;
    uint64_t fed_ = 0;  // frames fed
    std::vector<uint8_t> partial_;  // the bytes of a frame split between two Feeds
    TBlock current_;
    std::deque<TBlock> pending_;  // fed, not yet heard
    // The last kRmsSeconds of heard blocks, for the RMS.
    std::deque<TBlock> window_;
    uint64_t windowFrames_ = 0;
    std::array<double, 2> windowSquares_{};
    std::array<uint64_t, 2> holdAge_{};  // frames since the hold was set
    std::array<TChannelLevel, 2> levels_{};
};
