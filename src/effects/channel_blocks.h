#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "effect_frame.h"

// The selected channels of a take's frames as floats in the 16-bit domain,
// one vector a channel: what the restoration effects read around the marked
// range and write back into it.
class TChannelBlocks {
public:
    explicit TChannelBlocks(TSample& take) : take_(take), channels_(take) {}

    int Count() const { return channels_.count; }
    int Channel(int k) const { return channels_.channel[k]; }

    // Frames [first, first + n) into out[k][offset …]; frames before 0 or
    // past the take's end read as 0.
    void Read(int64_t first, uint32_t n, std::vector<std::vector<float>>& out, uint32_t offset = 0);
    // in[k][offset …] rounded into frames [first, first + n), each sample
    // clamped and counted in clipped when it had to be.
    void Write(uint32_t first, uint32_t n, const std::vector<std::vector<float>>& in, uint32_t offset,
               uint32_t& clipped);

private:
    TSample& take_;
    TChannelList channels_;
    std::vector<int16_t> interleaved_;
};

// The weight of the restored sound at a frame of the take's marked range:
// rising over its first fade frames and falling over its last where sound
// lies beyond the range, so that the range joins it without a click.
class TRangeCrossFade {
public:
    TRangeCrossFade(const TSample& take, uint32_t fade)
        : from_(take.Mark().From()), to_(take.Mark().To()), fade_(std::max<uint32_t>(fade, 1)),
          fadeIn_(from_ > 0), fadeOut_(to_ < take.Length()) {}

    float Weight(uint64_t frame) const {
        const uint64_t in = fadeIn_ ? frame - from_ + 1 : fade_, out = fadeOut_ ? to_ - frame : fade_;
        const uint64_t edge = in < out ? in : out;
        return edge >= fade_ ? 1.0f : float(edge) / float(fade_);
    }

private:
    uint64_t from_, to_;
    uint32_t fade_;
    bool fadeIn_, fadeOut_;
};
