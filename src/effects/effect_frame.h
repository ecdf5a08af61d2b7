#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/app_context.h"
#include "core/memory_block.h"
#include "core/pump_interval.h"
#include "core/sample.h"
#include "core/status_line.h"

// What every built-in effect does around its sample loop: the take's store
// open, activity 3 pushed and the menus greyed, progress from 0 %, one pump
// at each progress point, and at the end the modified flag set, the activity
// popped, the menus updated and the store closed. A halt (or any return
// before Finish) only closes the store: the halt command pops the activity,
// and the modified flag stays as it was. A write to the take's file that
// fails ends the loop too, at its next progress point; the frame then closes
// the store and pops its activity itself. Blocks allocated while the frame
// lives report a failure once, through MemoryReady.
class TEffectFrame {
public:
    TEffectFrame(TSample& take, TStatusLine* status, std::string text);
    ~TEffectFrame();
    TEffectFrame(const TEffectFrame&) = delete;
    TEffectFrame& operator=(const TEffectFrame&) = delete;

    // OpenStore and then PushProcessing; false (nothing pushed) when the
    // store cannot be opened.
    bool Begin();
    // False when the store cannot be opened ("Cannot access disk." is shown by Open).
    bool OpenStore();
    void CloseStore();
    // Activity 3, the menus, and the progress text at 0 % (forced).
    void PushProcessing();

    // Activity popped again and the menus updated.
    void PopProcessing();

    // The progress text with done of total over the selected channels.
    void ShowProgress(uint32_t done, uint32_t total, int16_t channel = 0, int16_t channelCount = 1,
                      int16_t channelMask = 1) {
        if (status_) status_->ShowProgress(text_, done, total, channel, channelCount, channelMask);
    }
    // One pump; true when a halt was requested for the take, or a write to
    // its file failed. The store is then closed and the caller returns at once.
    bool HaltRequested() {
        if (take_.Store().WriteFailures() != failures_) {
            Abandon();
            return true;
        }
        if (!take_.Services().PumpOne(take_.TakeNumber())) return false;
        CloseStore();
        return true;
    }
    // False, after one "Cannot allocate memory.", when a block allocated
    // since the frame began could not be had; the store is then closed and
    // the activity popped. Called before the first sample is written, so a
    // failed effect changes nothing.
    bool MemoryReady();
    // A progress point: the progress, then one pump.
    bool Halted(uint32_t done, uint32_t total, int16_t channel = 0, int16_t channelCount = 1,
                int16_t channelMask = 1) {
        ShowProgress(done, total, channel, channelCount, channelMask);
        return HaltRequested();
    }

    // The modified flag, the activity popped, the menus, the store closed.
    void Finish();

    TSample& Take() { return take_; }
    TStatusLine* Status() { return status_; }

private:
    // Ends the effect on a failure of its own: the store closed, the activity popped.
    void Abandon();

    TSample& take_;
    TStatusLine* status_;
    std::string text_;
    bool open_ = false;
    bool pushed_ = false;
    uint32_t failures_;
    TAllocationCheck allocations_;
};

// The channels an effect touches, in ascending order.
struct TChannelList {
    explicit TChannelList(const TSample& take);
    int count = 0;
    int channel[2] = {0, 0};
};

// The selected channels of frames [first, first + n), channels.count
// samples a frame, copied out of the take (0 past its end) and into it
// through the store's read window; reversed writes in's frames last first.
void ReadChannels(TSample& take, const TChannelList& channels, uint32_t first, uint32_t n, int16_t* out);
void WriteChannels(TSample& take, const TChannelList& channels, uint32_t first, uint32_t n, const int16_t* in,
                   bool reversed = false);

// All channels of frame i as they are before the effect writes them (0 at or
// beyond the take's length). Reads and writes of the same frames share the
// store's read window, so both stay on their fast path.
class TFrameReader {
public:
    explicit TFrameReader(TSample& take) : take_(take), channels_(take.Format().channels) {}

    const int16_t* Frame(uint32_t i) {
        for (int c = 0; c < channels_; ++c) frame_[c] = take_.ReadSample(i, c);
        return frame_;
    }

private:
    TSample& take_;
    int channels_;
    int16_t frame_[2] = {0, 0};
};

namespace effect_loop {

// beginFrame takes the frame's index, or its index and its samples as they
// are before the effect.
template <class TBeginFrame>
inline void BeginFrame(TBeginFrame& beginFrame, uint32_t i, const int16_t* x) {
    if constexpr (std::is_invocable_v<TBeginFrame&, uint32_t, const int16_t*>) beginFrame(i, x);
    else beginFrame(i);
}

// The frames between progress points, in place in the store's window: each
// frame's samples read, then the selected ones written (kSelection: the
// channel bits; 0 for whatever the take selects).
template <int kBytes, int kChannels, int kSelection, class TBeginFrame, class TSampleFunction>
void ProcessSpan(TSample& take, const TFrameSpan& span, uint32_t first, TBeginFrame& beginFrame,
                 TSampleFunction& sample) {
    const int selection = kSelection != 0 ? kSelection : take.ChannelSelection();
    uint8_t* p = span.data;
    uint32_t clipped = 0;
    for (uint32_t j = 0; j < span.frames; ++j, p += kChannels * kBytes) {
        int16_t x[2] = {0, 0};  // as TFrameReader gives them
        for (int c = 0; c < kChannels; ++c) x[c] = DecodeSample<kBytes>(p + c * kBytes);
        BeginFrame(beginFrame, first + j, x);
        for (int c = 0; c < kChannels; ++c)
            if (selection & ChannelBit(c))
                EncodeSample<kBytes>(p + c * kBytes, TSample::ClampCounting(sample(c, x[c]), clipped));
    }
    take.AddClippedSamples(clipped);
}

// The marked range's frames: spanStep(span, i) for the frames between two
// progress points (span from frame i on), the others sample by sample.
template <class TBeginFrame, class TSampleFunction, class TSpanStep>
bool Process(TEffectFrame& frame, TBeginFrame& beginFrame, TSampleFunction& sample, TSpanStep&& spanStep) {
    TSample& take = frame.Take();
    const TChannelList channels(take);
    const uint32_t start = take.Mark().From();
    const uint32_t end = take.Mark().To();
    const uint32_t length = end - start;
    TFrameReader source(take);
    for (uint32_t i = start; i < end;) {
        if (i % kPumpFrames != 0) {
            const uint32_t point = uint32_t(std::min<uint64_t>(end, (uint64_t(i) / kPumpFrames + 1) * kPumpFrames));
            const TFrameSpan span = take.EditFrames(i, point - i);
            if (span.frames > 0) {
                spanStep(span, i);
                i += span.frames;
                continue;
            }
        }
        // A progress point (its pump may move the store's windows between
        // two channels), or a frame the store does not hold: sample by sample.
        const int16_t* x = source.Frame(i);
        BeginFrame(beginFrame, i, x);
        for (int k = 0; k < channels.count; ++k) {
            const int c = channels.channel[k];
            take.WriteClampedSample(i, c, sample(c, x[c]));
            if (i % kPumpFrames == 0 && frame.Halted(i - start, length)) return false;
        }
        ++i;
    }
    return true;
}

template <int kBytes, int kChannels, int kSelection, class TBeginFrame, class TSampleFunction>
bool ProcessFrames(TEffectFrame& frame, TBeginFrame& beginFrame, TSampleFunction& sample) {
    return Process(frame, beginFrame, sample, [&](const TFrameSpan& span, uint32_t i) {
        ProcessSpan<kBytes, kChannels, kSelection>(frame.Take(), span, i, beginFrame, sample);
    });
}

template <int kBytes, class TBeginFrame, class TSampleFunction>
bool ProcessIn(TEffectFrame& frame, TBeginFrame& beginFrame, TSampleFunction& sample) {
    const TSample& take = frame.Take();
    if (take.Format().channels == 1) return ProcessFrames<kBytes, 1, 1>(frame, beginFrame, sample);
    if (take.ChannelSelection() == 3) return ProcessFrames<kBytes, 2, 3>(frame, beginFrame, sample);
    return ProcessFrames<kBytes, 2, 0>(frame, beginFrame, sample);
}

template <int kBytes, int kChannels, class TSampleFunction, class TChannelSpan>
bool ProcessChannels(TEffectFrame& frame, TSampleFunction& sample, TChannelSpan& channelSpan) {
    const TChannelList channels(frame.Take());
    const auto noFrameHook = [](uint32_t) {};
    return Process(frame, noFrameHook, sample, [&](const TFrameSpan& span, uint32_t) {
        uint32_t clipped = 0;
        for (int k = 0; k < channels.count; ++k) {
            const int c = channels.channel[k];
            channelSpan.template operator()<kBytes, kChannels>(c, span.data + c * kBytes, span.frames, clipped);
        }
        frame.Take().AddClippedSamples(clipped);
    });
}

template <int kBytes, class TSampleFunction, class TChannelSpan>
bool ChannelsIn(TEffectFrame& frame, TSampleFunction& sample, TChannelSpan& channelSpan) {
    if (frame.Take().Format().channels == 1) return ProcessChannels<kBytes, 1>(frame, sample, channelSpan);
    return ProcessChannels<kBytes, 2>(frame, sample, channelSpan);
}

}  // namespace effect_loop

// The frame's sample loop over the marked range: frames in ascending order,
// each selected channel c of frame i written with sample(c, x) clamped (and
// counted when clamped), where x is its value before the effect;
// beginFrame(i) or beginFrame(i, x), x the frame's samples before the
// effect, runs once before each frame's channels. The progress points
// are the frames whose index is a multiple of kPumpFrames, after each
// channel's write. False when halted. Neither function may touch the take:
// its frames are edited in place in the store's window.
template <class TBeginFrame, class TSampleFunction>
bool ProcessSelectedSamples(TEffectFrame& frame, TBeginFrame&& beginFrame, TSampleFunction&& sample) {
    if (!frame.MemoryReady()) return false;
    if (frame.Take().Format().BytesPerSample() == 1) return effect_loop::ProcessIn<1>(frame, beginFrame, sample);
    return effect_loop::ProcessIn<2>(frame, beginFrame, sample);
}

template <class TSampleFunction>
bool ProcessSelectedSamples(TEffectFrame& frame, TSampleFunction&& sample) {
    return ProcessSelectedSamples(frame, [](uint32_t) {}, sample);
}

// The same, without a frame hook, for effects whose channels are each
// computed alone, channel by channel: between progress points
// channelSpan.template operator()<kBytes, kChannels>(c, first, frames,
// clipped) edits selected channel c of frames (≤ kPumpFrames) in place,
// first its first sample, kBytes × kChannels bytes a frame, adding the
// samples it limits to clipped, as sample(c, x) would one by one; sample
// does the progress points' frames.
template <class TSampleFunction, class TChannelSpan>
bool ProcessSelectedChannels(TEffectFrame& frame, TSampleFunction&& sample, TChannelSpan&& channelSpan) {
    if (!frame.MemoryReady()) return false;
    if (frame.Take().Format().BytesPerSample() == 1) return effect_loop::ChannelsIn<1>(frame, sample, channelSpan);
    return effect_loop::ChannelsIn<2>(frame, sample, channelSpan);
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
