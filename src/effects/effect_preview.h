#pragma once
#include <cstdint>
#include <memory>

#include "core/clip_report.h"
#include "core/sample.h"
#include "effect_descriptor.h"

class TProgressToken;
class TWaveDeviceServices;
class TWaveNotifySink;

// What an effect would do to the start of a take's mark, to be heard before
// it is applied: the first seconds of the mark copied into a scratch take of
// its own (in the take's temporary directory), the effect run on all of that
// copy, and the copy played through its own transport. The take, its mark
// and its undo data are only read.
class TEffectPreview {
public:
    // Null, reported, when the copy cannot be made or the effect does not
    // start on it (or stops early). An empty mark gives an empty copy. The
    // effect reports to progress (and stops when it asks for a halt).
    static std::unique_ptr<TEffectPreview> Compute(TSample& take, double seconds, const TEffectDescriptor& effect,
                                                   const TEffectParameters& parameters, TProgressToken& progress);

    // The copy after the effect.
    TSample& Result() { return *scratch_; }
    // The samples the effect clamped on the copy.
    const TClipReport& Clips() const { return clips_; }

    // Plays the copy, both channels, on the output device; false (reported)
    // when it does not start. The sink's notifications go to OnPlayBufferDone.
    bool Play(TWaveDeviceServices& devices, TWaveNotifySink& sink, int outputDevice);
    // True when the playback has finished.
    bool OnPlayBufferDone(uint32_t transfer) { return scratch_->Transport().OnPlayBufferDone(transfer); }
    void Stop() { scratch_->Transport().StopPlayback(); }
    bool Playing() const { return scratch_->Transport().State() == kTransportPlaying; }

private:
    explicit TEffectPreview(std::unique_ptr<TSample> scratch) : scratch_(std::move(scratch)) {}

    std::unique_ptr<TSample> scratch_;
    TClipReport clips_;
};

// The frames a preview copies: seconds of the take's rate, at most the mark.
uint32_t PreviewFrames(const TSample& take, double seconds);
