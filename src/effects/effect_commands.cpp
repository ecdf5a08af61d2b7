#include "effect_commands.h"

#include <cmath>

#include "core/app_context.h"
#include "core/sample.h"
#include "core/undo_store.h"
#include "delay.h"
#include "effect_settings.h"
#include "equalizer.h"
#include "level.h"
#include "module.h"
#include "reverb.h"
#include "reverb_algorithm.h"
#include "timescale.h"

namespace {

using L = TLengthFactor;
using R = TEffectRepaint;
using V = TEffectViewRule;

const std::array<TEffectCommand, kEffectCommandCount> kEffectCommands = {{
    {TCommand::Volume, "VOLUMEDIALOG", 0, "Volume Adjust", L::InPlace, R::Range, V::Keep},
    {TCommand::DcOffset, "", 0, "DC Correction", L::InPlace, R::Range, V::Keep},
    {TCommand::Compressor, "COMPRESSORDIALOG", 0, "Compress", L::InPlace, R::Range, V::Keep},
    {TCommand::Echo, "ECHODIALOG", 0, "Echo", L::InPlace, R::Range, V::Keep},
    {TCommand::Reverb, "REVERBDIALOG", 0, "Reverb", L::InPlace, R::Range, V::Keep},
    {TCommand::Flanger, "FLANGERDIALOG", 0, "Flanger", L::InPlace, R::Range, V::Keep},
    {TCommand::Chorus, "CHORUSDIALOG", 0, "Chorus", L::InPlace, R::Range, V::Keep},
    {TCommand::Reverse, "", 0, "Reverse", L::InPlace, R::Range, V::Keep},
    {TCommand::ExternalEffect, "", 1003, "", L::InPlace, R::Range, V::Keep},
    {TCommand::Transpose, "PITCHDIALOG", 0, "Transpose", L::Transpose, R::Window, V::Transpose},
    {TCommand::TimeStretch, "TIMESTRETCHDIALOG", 0, "Time Stretch", L::Stretch, R::Window, V::TimeStretch},
    {TCommand::StereoEnhance, "STEREOENHANCEDIALOG", 0, "Stereo Enhance", L::InPlace, R::Range, V::Keep},
    {TCommand::Fade, "FADEDIALOG", 0, "Fade", L::InPlace, R::Range, V::Keep},
    {TCommand::Equalizer, "EQUALIZERDIALOG", 0, "Equalize", L::InPlace, R::Range, V::Keep},
}};

TEffectOperation Operation(const TEffectCommand& entry, const TSample& take, const TEffectParameters& p) {
    const TEffectSettings& kept = p.kept;
    const uint32_t rate = take.Format().samplesPerSec;
    switch (entry.command) {
    case TCommand::Volume: {
        const uint16_t percent = VolumePercent(p.volumeFactor);
        return [percent](TSample& t, TStatusLine* s) { return AdjustVolume(t, percent, s); };
    }
    case TCommand::DcOffset: return RemoveDcOffset;
    case TCommand::Compressor:
        return [&p](TSample& t, TStatusLine* s) { return Compress(t, p.threshold, p.ratio, s); };
    case TCommand::Echo:
        return [&kept, rate](TSample& t, TStatusLine* s) {
            return Echo(t, EchoFrames(rate, kept.echoDelay), kept.echoFeedback, s);
        };
    case TCommand::Flanger:
        return [&kept, rate](TSample& t, TStatusLine* s) {
            return Flanger(t, kept.flangerFrequency, FlangerFrames(rate, kept.flangerDelay), s);
        };
    case TCommand::Chorus:
        return [&kept, rate](TSample& t, TStatusLine* s) {
            return Chorus(t, kept.chorusFrequency, ChorusFrames(rate, kept.chorusDelay), kept.chorusVolume, s);
        };
    case TCommand::Reverse: return Reverse;
    case TCommand::Transpose:
        return [&kept](TSample& t, TStatusLine* s) {
            const bool keep = kept.maintainDuration != 0;
            if (!Resample(t, kept.transposeRatio, kept.lowPass != 0, keep, s, "Transposing")) return false;
            return !keep || TimeStretch(t, kept.transposeRatio, true, s);
        };
    case TCommand::TimeStretch:
        return [&kept](TSample& t, TStatusLine* s) { return TimeStretch(t, kept.stretchFactor, false, s); };
    case TCommand::StereoEnhance:
        return [&kept](TSample& t, TStatusLine* s) {
            return EnhanceStereo(t, uint16_t(kept.stereoLeftDelay), uint16_t(kept.stereoRightDelay), kept.stereoGain,
                                 s);
        };
    case TCommand::Fade:
        return [&kept](TSample& t, TStatusLine* s) { return Fade(t, kept.fadeDirection, kept.fadeLinear, s); };
    case TCommand::Equalizer:
        return [&p](TSample& t, TStatusLine* s) {
            int32_t centres[TEqualizerSettings::kBands];
            float bandwidths[TEqualizerSettings::kBands];
            for (int k = 0; k < TEqualizerSettings::kBands; ++k) {
                centres[k] = p.equalizer.bands[k].centre;
                bandwidths[k] = p.equalizer.bands[k].bandwidth;
            }
            return Equalize(t, centres, bandwidths, p.equalizerGains.data(), TEqualizerSettings::kBands,
                            p.equalizer.overallGain, s);
        };
    default: return nullptr;
    }
}

}  // namespace

const std::array<TEffectCommand, kEffectCommandCount>& EffectCommands() { return kEffectCommands; }

const TEffectCommand* FindEffectCommand(TCommand command) {
    for (const TEffectCommand& entry : kEffectCommands)
        if (entry.command == command) return &entry;
    return nullptr;
}

float LengthFactor(TLengthFactor kind, float ratio, bool keepLength) {
    switch (kind) {
    case TLengthFactor::Transpose: return keepLength ? 1.0f : 1 / ratio;
    case TLengthFactor::Stretch: return ratio;
    case TLengthFactor::InPlace: break;
    }
    return TUndoStore::kInPlace;
}

uint16_t VolumePercent(float factor) { return uint16_t(factor * 100.0f); }

// Float arithmetic, as the command computes it: 44100 × 0.01f gives 441.
uint32_t EchoFrames(uint32_t rate, float delay) { return uint32_t(float(rate) * delay); }

uint32_t FlangerFrames(uint32_t rate, int32_t delay) { return uint32_t(int64_t(delay) * rate / 10000); }

uint32_t ChorusFrames(uint32_t rate, float delay) { return uint32_t(float(rate) * delay / 1000.0f); }

TCommandResult RunRecordedEffect(TSample& take, TUndoStore& undo, const std::string& name, float factor,
                                 bool changesLength, const TEffectOperation& operation, TStatusLine* status) {
    const uint32_t from = take.Mark().From(), length = take.Mark().Length();
    const uint32_t takeLength = take.Length();
    undo.Record(name, from, length, factor);
    const uint32_t failures = take.Store().WriteFailures();
    return RunUndoable(take, undo, name, true, [&] {
        const bool ran = operation(take, status);
        // Everything outside the range stays, so the range grew or shrank by
        // as much as the take did. Noted after a halt or a failure as well:
        // the frames a stopped transpose inserted go again on Undo.
        if (changesLength && length > 0)
            undo.NoteResultLength(uint32_t(int64_t(length) + int64_t(take.Length()) - int64_t(takeLength)));
        return ran && take.Store().WriteFailures() == failures;
    });
}

TCommandResult RunEffectCommand(TCommand command, TSample& take, TUndoStore& undo, const TEffectParameters& p,
                                TStatusLine* status) {
    const TEffectCommand* entry = FindEffectCommand(command);
    if (!entry || take.IsBusy() || take.IsEmpty()) return TCommandResult::Refused;
    if (command == TCommand::ExternalEffect) {
        char name[kEffectModuleNameBytes];
        if (!LoadEffectModule(take, p.module, name, p.window)) return TCommandResult::Refused;
        const std::string moduleName = name;
        const TCommandResult result = RunRecordedEffect(
            take, undo, moduleName, TUndoStore::kInPlace, false,
            [&](TSample& t, TStatusLine* s) { return RunEffectModule(t, p.module, moduleName, s); }, status);
        Context().TakeStateChanged();
        return result;
    }
    if (command == TCommand::Reverb) {
        TReverbAlgorithm algorithm;
        if (!LoadReverbAlgorithm(p.reverbDirectory, p.kept.reverbAlgorithm, p.kept.reverbTime, algorithm))
            return TCommandResult::Refused;
        return RunRecordedEffect(
            take, undo, entry->undoName, TUndoStore::kInPlace, false,
            [&](TSample& t, TStatusLine* s) { return Reverb(t, p.kept.reverbLevel, algorithm, s); }, status);
    }
    const float ratio = command == TCommand::Transpose ? p.kept.transposeRatio : p.kept.stretchFactor;
    return RunRecordedEffect(take, undo, entry->undoName,
                             LengthFactor(entry->factor, ratio, p.kept.maintainDuration != 0),
                             entry->factor != TLengthFactor::InPlace, Operation(*entry, take, p), status);
}

void ApplyViewRule(TEffectViewRule rule, TRangeHistory& view, uint32_t length) {
    switch (rule) {
    case TEffectViewRule::Keep: return;
    case TEffectViewRule::Transpose:
        view.Set(length < view.From() ? 0 : view.From(), length < view.To() ? length : view.To());
        return;
    case TEffectViewRule::TimeStretch: view.ClampTo(length); return;
    }
}
