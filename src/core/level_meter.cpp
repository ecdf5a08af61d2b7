/*
 * Cuts PCM bytes into blocks holding each channel's peak, sum of squares and clipping, and turns
 * the blocks into display levels once they are heard. Feed gathers frames in current_ and queues
 * full blocks in pending_; Advance passes those whose end has been reached to CountBlock, which
 * updates levels_. Start has to come before Feed, since it sets the format by which the bytes are
 * read.
 */
#include "level_meter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kFullScale = 32768.0;

}  // namespace

void TLevelMeter::Start(const TPcmFormat& format) {
    format_ = format;
    // Only the first two channels are metered; Feed steps by blockAlign, so it passes over the
    // others.
    channels_ = std::clamp<int>(format.channels, 0, 2);
    bytesPerSample_ = format.BytesPerSample();
    blockFrames_ = std::max<uint32_t>(1, uint32_t(std::lround(format.samplesPerSec * kBlockSeconds)));
    fed_ = 0;
    Silence();
}

void TLevelMeter::Silence() {
    partial_.clear();
    current_ = {};
    pending_.clear();
    window_.clear();
    holdAge_ = {};
    // Peak, RMS and hold return to their default of 0, while the clip flag is carried over.
    for (TChannelLevel& level : levels_) level = {.clipped = level.clipped};
}

void TLevelMeter::ResetClip() {
    for (TChannelLevel& level : levels_) level.clipped = false;
}

double TLevelMeter::Decibels(double level) {
    return level > 0 ? 20.0 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

void TLevelMeter::AddSample(int channel, int32_t value) {
    // The largest positive value of the format counts as full scale too
    // (an 8-bit sample reaches only 32512).
    const int32_t positiveFullScale = bytesPerSample_ == 1 ? 32512 : 32767;
    // In 32 bits the magnitude of −32768 fits, which it would not in 16.
    const int32_t magnitude = value < 0 ? -value : value;
    current_.peak[size_t(channel)] = std::max(current_.peak[size_t(channel)], magnitude);
    current_.squares[size_t(channel)] += double(value) * double(value);
    if (value <= -32768 || value >= positiveFullScale) current_.clipped[size_t(channel)] = true;
}

void TLevelMeter::Feed(const uint8_t* data, uint32_t bytes) {
    const uint32_t frameBytes = format_.blockAlign;
    if (channels_ == 0 || frameBytes == 0) return;
    uint8_t frame[8];
    while (bytes > 0) {
        // A frame whole in data is read in place; a split one is put together in partial_.
        const uint8_t* at = data;
        // With 4-byte frames, 6 bytes give one frame read in place and 2 bytes kept in partial_;
        // the next call adds its first 2 bytes to complete that frame.
        if (!partial_.empty() || bytes < frameBytes) {
            const uint32_t take = std::min<uint32_t>(frameBytes - uint32_t(partial_.size()), bytes);
            partial_.insert(partial_.end(), data, data + take);
            data += take;
            bytes -= take;
            if (partial_.size() < frameBytes) return;
            std::copy(partial_.begin(), partial_.end(), frame);
            partial_.clear();
            at = frame;
        } else {
            data += frameBytes;
            bytes -= frameBytes;
        }
        for (int c = 0; c < channels_; ++c) {
            const uint8_t* s = at + size_t(c) * bytesPerSample_;
            // Both widths end on the 16-bit scale: an 8-bit 0 becomes −32768, 128 becomes 0.
            const int32_t value = bytesPerSample_ == 1 ? (int32_t(s[0]) - 128) * 256 : int16_t(uint16_t(s[0] | (s[1] << 8)));
            AddSample(c, value);
        }
        ++fed_;
        if (++current_.frames == blockFrames_) {
            current_.end = fed_;
            pending_.push_back(current_);
            current_ = {};
            if (pending_.size() > kMaxPendingBlocks) {
                CountBlock(pending_.front());
                pending_.pop_front();
            }
        }
    }
}

void TLevelMeter::Advance(uint64_t heard) {
    // Ends rise along the queue, so the first block not wholly heard stops the loop.
    while (!pending_.empty() && pending_.front().end <= heard) {
        CountBlock(pending_.front());
        pending_.pop_front();
    }
}

void TLevelMeter::CountBlock(const TBlock& block) {
    const double rate = std::max<double>(format_.samplesPerSec, 1);
    // The factor for one block: 441 frames at 44100 Hz last 0.01 s, a fall of 0.2 dB, or about
    // 0.977.
    const double fall = std::pow(10.0, -kFallDbPerSecond * (block.frames / rate) / 20.0);
    const auto holdFrames = uint64_t(kHoldSeconds * rate);
    const auto rmsFrames = uint64_t(kRmsSeconds * rate);

    // The RMS window: the newest blocks that fit in kRmsSeconds, at least one.
    window_.push_back(block);
    uint64_t frames = 0;
    for (const TBlock& b : window_) frames += b.frames;
    while (window_.size() > 1 && frames > rmsFrames) {
        frames -= window_.front().frames;
        window_.pop_front();
    }
    for (int c = 0; c < channels_; ++c) {
        TChannelLevel& level = levels_[size_t(c)];
        const double peak = block.peak[size_t(c)] / kFullScale;
        level.peak = std::max(peak, level.peak * fall);
        // A peak equal to the hold renews it too. Once the hold has aged kHoldSeconds it drops to
        // the falling peak, not to this block's own.
        if (peak >= level.hold) {
            level.hold = peak;
            holdAge_[size_t(c)] = 0;
        } else if ((holdAge_[size_t(c)] += block.frames) >= holdFrames) {
            level.hold = level.peak;
            holdAge_[size_t(c)] = 0;
        }
        double squares = 0;
        for (const TBlock& b : window_) squares += b.squares[size_t(c)];
        level.rms = frames > 0 ? std::sqrt(squares / double(frames)) / kFullScale : 0;
        if (block.clipped[size_t(c)]) level.clipped = true;
    }
}
