#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/data_store.h"
#include "core/pump_interval.h"
#include "core/sample.h"
#include "buffer_frame.h"
#include "effect_frame.h"
#include "frame_block.h"
#include "sample_format.h"

// The runner: feeds a kernel the marked range's frames of a take (through
// the store's read window, in place) or of a sound buffer, block by block,
// and keeps the progress points between the blocks.
//
// A kernel is a function object called as kernel(block, clipped) for each
// TFrameBlock in frame order, adding the samples it limits to clipped; it
// holds the run's parameters and state and knows nothing of where the
// frames lie. Each block ends at a progress point, a frame whose index is a
// multiple of kPumpFrames (or at the range's end): after it the progress is
// shown and the token asked for a halt. A kernel that gains from longer
// blocks names its own kBlockFrames.

namespace effect_runner {

// A kernel's blocks end at multiples of its kBlockFrames where it names
// one (a filter bank that gains from long blocks), otherwise at every
// kPumpFrames frames.
template <class TKernel>
constexpr uint64_t BlockFrames() {
    if constexpr (requires { TKernel::kBlockFrames; }) return TKernel::kBlockFrames;
    else return kPumpFrames;
}

// A kernel that reads ahead of its blocks names how far in kReach: each
// block's span then reaches that many frames further where the sound has
// them (the store's window holds them, as long as they fit it).
template <class TKernel>
constexpr uint32_t ReachFrames() {
    if constexpr (requires { TKernel::kReach; }) return TKernel::kReach;
    else return 0;
}

template <class S, int kChannels, int kSelection, class TFrame, class TKernel>
bool RunBlocks(TFrame& frame, TKernel& kernel) {
    constexpr uint64_t kPoints = BlockFrames<TKernel>();
    constexpr uint32_t kReach = ReachFrames<TKernel>();
    static_assert((kPoints + kReach) * 8 <= TDataStore::kWindowBytes, "a block and its reach fit a store window");
    const uint32_t start = frame.From();
    const uint32_t end = frame.To();
    const uint32_t length = end - start;
    const int selection = frame.ChannelSelection();
    for (uint32_t i = start; i < end;) {
        const uint64_t point = (uint64_t(i) + kPoints - 1) / kPoints * kPoints;
        const uint32_t blockEnd = uint32_t(std::min<uint64_t>(end, point + 1));
        uint32_t clipped = 0;
        while (i < blockEnd) {
            const TFrameSpan span = frame.EditFrames(i, blockEnd - i, kReach ? blockEnd - i + kReach : 0);
            if (span.frames > 0) {
                const uint32_t reach = std::min(span.frames + kReach, frame.Length() - i);
                kernel(TFrameBlock<S, kChannels, kSelection>{span.data, span.frames, i - start, selection, reach},
                       clipped);
                i += span.frames;
                continue;
            }
            // A frame the store cannot hold in its window: through a copy.
            uint8_t copy[2 * S::kBytes];
            for (int c = 0; c < kChannels; ++c) S::Store(copy + c * S::kBytes, frame.ReadSample(i, c));
            const TFrameBlock<S, kChannels, kSelection> one{copy, 1, i - start, selection};
            kernel(one, clipped);
            for (int c = 0; c < kChannels; ++c)
                if (one.Writes(c)) frame.WriteSample(i, c, one.Load(0, c));
            ++i;
        }
        frame.AddClippedSamples(clipped);
        if (i == point + 1 && frame.Halted(uint32_t(point) - start, length)) return false;
    }
    return true;
}

}  // namespace effect_runner

// The kernel over the marked range's selected channels; false when halted
// (or a block it allocated could not be had).
template <class TFrame, class TKernel>
bool RunKernel(TFrame& frame, TKernel&& kernel) {
    if (!frame.MemoryReady()) return false;
    return WithSampleType(frame.Format(), [&]<class S>() {
        using TKernelType = std::remove_cvref_t<TKernel>;
        TKernelType& k = kernel;
        if (frame.Format().channels == 1) return effect_runner::RunBlocks<S, 1, 1, TFrame, TKernelType>(frame, k);
        if (frame.ChannelSelection() == 3) return effect_runner::RunBlocks<S, 2, 3, TFrame, TKernelType>(frame, k);
        return effect_runner::RunBlocks<S, 2, 0, TFrame, TKernelType>(frame, k);
    });
}

// An effect that is one kernel: begun, run, finished (false, unfinished,
// when it could not begin or was halted).
template <class TFrame, class TKernel>
bool ApplyKernel(TFrame& frame, TKernel&& kernel) {
    if (!frame.Begin() || !RunKernel(frame, kernel)) return false;
    frame.Finish();
    return true;
}

// The block reader and writer for effects that do not run front to back in
// place: the selected channels of frames [first, first + n), channels.count
// samples a frame, copied out (0 past the end) and in; reversed writes in's
// frames last first.
template <class TFrame>
void ReadChannels(TFrame& frame, const TChannelList& channels, uint32_t first, uint32_t n, int16_t* out);
template <class TFrame>
void WriteChannels(TFrame& frame, const TChannelList& channels, uint32_t first, uint32_t n, const int16_t* in,
                   bool reversed = false);

namespace effect_runner {

// Every channel of 16-bit frames on a little-endian machine: the frames lie
// as the samples lie in memory.
inline bool SamplesAsInMemory(const TPcmFormat& format, const TChannelList& channels) {
    return std::endian::native == std::endian::little && format.BytesPerSample() == 2 &&
           channels.count == format.channels && channels.channel[0] == 0;
}

// Frames [0, frames) of to get in's frames last first.
template <int kChannels>
void CopyReversed(uint8_t* to, const int16_t* in, uint32_t frames) {
    for (uint32_t j = 0; j < frames; ++j)
        std::memcpy(to + size_t(j) * 2 * kChannels, in + size_t(frames - 1 - j) * kChannels, 2 * kChannels);
}

}  // namespace effect_runner

template <class TFrame>
void ReadChannels(TFrame& frame, const TChannelList& channels, uint32_t first, uint32_t n, int16_t* out) {
    const uint32_t align = frame.BlockAlign();
    const bool bytes1 = frame.Format().BytesPerSample() == 1;
    const bool asInMemory = effect_runner::SamplesAsInMemory(frame.Format(), channels);
    for (uint32_t done = 0; done < n;) {
        const TReadFrameSpan span = frame.ReadFrames(first + done, n - done);
        if (span.frames == 0) {
            std::fill(out, out + size_t(n - done) * channels.count, int16_t(0));  // past the end
            return;
        }
        if (asInMemory) {
            std::memcpy(out, span.data, size_t(span.frames) * align);
            out += size_t(span.frames) * channels.count;
            done += span.frames;
            continue;
        }
        for (uint32_t j = 0; j < span.frames; ++j) {
            const uint8_t* p = span.data + size_t(j) * align;
            for (int k = 0; k < channels.count; ++k) {
                const int c = channels.channel[k];
                *out++ = bytes1 ? DecodeSample<1>(p + c) : DecodeSample<2>(p + 2 * c);
            }
        }
        done += span.frames;
    }
}

template <class TFrame>
void WriteChannels(TFrame& frame, const TChannelList& channels, uint32_t first, uint32_t n, const int16_t* in,
                   bool reversed) {
    const uint32_t align = frame.BlockAlign();
    const bool bytes1 = frame.Format().BytesPerSample() == 1;
    const int nc = channels.count;
    const bool asInMemory = effect_runner::SamplesAsInMemory(frame.Format(), channels);
    for (uint32_t done = 0; done < n;) {
        const TFrameSpan span = frame.EditFrames(first + done, n - done);
        if (span.frames == 0) return;  // past the end
        if (asInMemory) {
            // Frames [done, done + span.frames) of in, or, reversed, the
            // same number ending where frame n - 1 - done lies.
            const int16_t* from = in + size_t(reversed ? n - done - span.frames : done) * nc;
            if (!reversed) std::memcpy(span.data, from, size_t(span.frames) * align);
            else if (nc == 2) effect_runner::CopyReversed<2>(span.data, from, span.frames);
            else effect_runner::CopyReversed<1>(span.data, from, span.frames);
            done += span.frames;
            continue;
        }
        for (uint32_t j = 0; j < span.frames; ++j) {
            const uint32_t i = done + j;
            const int16_t* x = in + size_t(reversed ? n - 1 - i : i) * nc;
            uint8_t* p = span.data + size_t(j) * align;
            for (int k = 0; k < nc; ++k) {
                const int c = channels.channel[k];
                if (bytes1) EncodeSample<1>(p + c, x[k]);
                else EncodeSample<2>(p + 2 * c, x[k]);
            }
        }
        done += span.frames;
    }
}

// An effect whose sample loop the compiler turns into vector operations
// (volume, gain, fade, the chorus, DC removal's spans) is built twice, for
// processors with AVX2 (eight samples an instruction) and for the others;
// the loader picks one. flatten builds the whole loop into each. Measured:
// it pays for these; the recursive filters, delays and reverb gain nothing
// or lose. Clang, which builds the fuzzing targets, takes no flatten on
// clones: it builds one version. So does ThreadSanitizer, whose
// instrumented loader hook would run before its runtime is up.
#if defined(__x86_64__) && !defined(__AVX2__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define TAMSORA_SAMPLE_TARGETS __attribute__((target_clones("avx2", "default"), flatten))
#else
#define TAMSORA_SAMPLE_TARGETS
#endif

// Clamped to the 32-bit range: delay lines and filter states that a loud,
// long-sustained input would drive past it.
inline int32_t ClampToInt32(int64_t v) {
    return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
