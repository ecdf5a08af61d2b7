#pragma once
#include <cstdint>
#include <string>

#include "core/app_context.h"
#include "core/memory_block.h"
#include "core/progress_token.h"
#include "core/sample.h"

// What every built-in effect does around its sample loop on a take, and
// the take's frames as the effect reads and writes them: the take's store
// open, activity 3 pushed and the menus greyed, progress from 0 %, the token
// asked for a halt at each progress point, and at the end the modified flag
// set, the activity popped, the menus updated and the store closed. A halt
// (or any return before Finish) only closes the store: the halt command pops
// the activity, and the modified flag stays as it was. A write to the take's
// file that fails ends the loop too, at its next progress point; the frame
// then closes the store and pops its activity itself. Blocks allocated while
// the frame lives report a failure once, through MemoryReady.
// TBufferFrame (buffer_frame.h) is the same over frames in memory.
class TEffectFrame {
public:
    TEffectFrame(TSample& take, TProgressToken& progress, std::string text);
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
        progress_.Progress(text_, done, total, channel, channelCount, channelMask);
    }
    // True when a halt was requested for the take, or a write to its file
    // failed. The store is then closed and the caller returns at once.
    bool HaltRequested() {
        if (take_.Store().WriteFailures() != failures_) {
            Abandon();
            return true;
        }
        if (!progress_.HaltRequested()) return false;
        CloseStore();
        return true;
    }
    // False, after one "Cannot allocate memory.", when a block allocated
    // since the frame began could not be had; the store is then closed and
    // the activity popped. Called before the first sample is written, so a
    // failed effect changes nothing.
    bool MemoryReady();
    // A progress point: the progress, then the halt asked for.
    bool Halted(uint32_t done, uint32_t total, int16_t channel = 0, int16_t channelCount = 1,
                int16_t channelMask = 1) {
        ShowProgress(done, total, channel, channelCount, channelMask);
        return HaltRequested();
    }
    // A failure of the effect's own, told to the user.
    void Error(const std::string& message) { progress_.Error(message); }

    // The modified flag, the activity popped, the menus, the store closed.
    void Finish();

    TSample& Take() { return take_; }
    TProgressToken& Progress() { return progress_; }

    // The take's frames, as the effect reads and writes them (TSample's).
    uint32_t From() const { return take_.Mark().From(); }
    uint32_t To() const { return take_.Mark().To(); }
    // The range the effect leaves marked, clamped to the take's length.
    void SetRange(uint32_t from, uint32_t to) { take_.Mark().Set(from, to); }
    void ClampRange() { take_.Mark().ClampTo(take_.Length()); }
    int ChannelSelection() const { return take_.ChannelSelection(); }
    const TPcmFormat& Format() const { return take_.Format(); }
    uint16_t BlockAlign() const { return take_.BlockAlign(); }
    uint32_t Length() const { return take_.Length(); }
    TFrameSpan EditFrames(uint32_t frame, uint32_t count, uint32_t reach = 0) {
        return take_.EditFrames(frame, count, reach);
    }
    TReadFrameSpan ReadFrames(uint32_t frame, uint32_t count) { return take_.ReadFrames(frame, count); }
    int16_t ReadSample(uint32_t frame, int channel) { return take_.ReadSample(frame, channel); }
    void WriteSample(uint32_t frame, int channel, int16_t value) { take_.WriteSample(frame, channel, value); }
    void WriteClampedSample(uint32_t frame, int channel, int64_t value) {
        take_.WriteClampedSample(frame, channel, value);
    }
    void AddClippedSamples(uint64_t clipped) { take_.AddClippedSamples(clipped); }
    int16_t ReadSampleInterpolated(uint64_t position, int channel, uint32_t divisor) {
        return take_.ReadSampleInterpolated(position, channel, divisor);
    }
    bool CanHoldFrames(uint64_t frames) const { return take_.CanHoldFrames(frames); }
    // Frames moved to open or close a gap (with the core's own progress).
    bool InsertFrames(uint32_t at, uint32_t count) { return take_.InsertFrames(at, count, progress_.Status()); }
    bool DeleteFrames(uint32_t a, uint32_t b) { return take_.DeleteFrames(a, b, progress_.Status()); }

private:
    // Ends the effect on a failure of its own: the store closed, the activity popped.
    void Abandon();

    TSample& take_;
    TProgressToken& progress_;
    std::string text_;
    bool open_ = false;
    bool pushed_ = false;
    uint32_t failures_;
    TAllocationCheck allocations_;
};

// The channels an effect touches, in ascending order.
struct TChannelList {
    TChannelList(int channels, int selection) {
        for (int c = 0; c < channels && c < 2; ++c)
            if (selection & ChannelBit(c)) channel[count++] = c;
    }
    template <class TFrame>
    explicit TChannelList(const TFrame& frame) : TChannelList(frame.Format().channels, frame.ChannelSelection()) {}
    int count = 0;
    int channel[2] = {0, 0};
};
