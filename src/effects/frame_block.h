#pragma once
#include <cstdint>
#include <type_traits>

#include "core/sample.h"

// One block of interleaved frames that a kernel processes in place: frames
// frames of kChannels samples of type S from data on, the channels it may
// change (kSelection's bits; 0: selection's, known only at run time), and
// index, the block's first frame counted from the start of the run. reach
// frames from data on may be read (reach ≥ frames; what lies past the block
// is the sound behind it, as it is before the kernel gets there).
template <class S, int kChannels, int kSelection = 0>
struct TFrameBlock {
    using TFormat = S;
    using TValue = typename S::TValue;
    static constexpr int kChannelCount = kChannels;
    static constexpr uint32_t kAlign = uint32_t(S::kBytes * kChannels);

    uint8_t* data;
    uint32_t frames;
    uint32_t index;
    int selection = kSelection;
    uint32_t reach = frames;

    static constexpr int Channels() { return kChannels; }
    bool Writes(int c) const { return ((kSelection != 0 ? kSelection : selection) & ChannelBit(c)) != 0; }
    uint8_t* At(uint32_t j, int c) const { return data + j * kAlign + uint32_t(c) * S::kBytes; }
    TValue Load(uint32_t j, int c) const { return S::Load(At(j, c)); }
    void Store(uint32_t j, int c, TValue v) const { S::Store(At(j, c), v); }
};

// beginFrame takes the frame's index in the run, or its index and its
// samples as they are before the kernel.
template <class TBeginFrame, class TValue>
inline void BeginFrame(TBeginFrame& beginFrame, uint32_t i, const TValue* x) {
    if constexpr (std::is_invocable_v<TBeginFrame&, uint32_t, const TValue*>) beginFrame(i, x);
    else beginFrame(i);
}

// The kernels that compute each sample from its own value (and a frame's
// state): frame by frame, every sample read, beginFrame run, then each
// selected channel c written with sample(c, x) limited, x its value before;
// the limited samples are added to clipped.
template <class TBlock, class TBeginFrame, class TSampleFunction>
inline void EachSample(const TBlock& block, uint32_t& clipped, TBeginFrame&& beginFrame, TSampleFunction&& sample) {
    using S = typename TBlock::TFormat;
    constexpr int kChannels = TBlock::kChannelCount;
    uint8_t* p = block.data;
    uint32_t limited = 0;
    for (uint32_t j = 0; j < block.frames; ++j, p += TBlock::kAlign) {
        typename S::TValue x[2] = {0, 0};
        for (int c = 0; c < kChannels; ++c) x[c] = S::Load(p + c * S::kBytes);
        BeginFrame(beginFrame, block.index + j, x);
        for (int c = 0; c < kChannels; ++c)
            if (block.Writes(c)) S::Store(p + c * S::kBytes, S::Limit(sample(c, x[c]), limited));
    }
    clipped += limited;
}

template <class TBlock, class TSampleFunction>
inline void EachSample(const TBlock& block, uint32_t& clipped, TSampleFunction&& sample) {
    EachSample(block, clipped, [](uint32_t) {}, sample);
}
