#include "channel_blocks.h"

#include <algorithm>
#include <cmath>

#include "effect_runner.h"

void TChannelBlocks::Read(int64_t first, uint32_t n, std::vector<std::vector<float>>& out, uint32_t offset) {
    const int nc = channels_.count;
    for (auto& channel : out)
        if (channel.size() < size_t(offset) + n) channel.resize(size_t(offset) + n);
    const uint32_t before = first < 0 ? uint32_t(std::min<int64_t>(-first, n)) : 0;
    for (int k = 0; k < nc; ++k) std::fill_n(out[k].begin() + offset, before, 0.0f);
    const uint32_t rest = n - before;
    if (rest == 0) return;
    interleaved_.resize(size_t(rest) * nc);
    ReadChannels(take_, channels_, uint32_t(first + before), rest, interleaved_.data());
    for (uint32_t j = 0; j < rest; ++j)
        for (int k = 0; k < nc; ++k) out[k][offset + before + j] = interleaved_[size_t(j) * nc + k];
}

void TChannelBlocks::Write(uint32_t first, uint32_t n, const std::vector<std::vector<float>>& in, uint32_t offset,
                           uint32_t& clipped) {
    const int nc = channels_.count;
    interleaved_.resize(size_t(n) * nc);
    for (uint32_t j = 0; j < n; ++j)
        for (int k = 0; k < nc; ++k)
            interleaved_[size_t(j) * nc + k] =
                TSample::ClampCounting(int32_t(std::lrint(std::clamp(in[k][offset + j], -1e9f, 1e9f))), clipped);
    WriteChannels(take_, channels_, first, n, interleaved_.data());
}
