#include "effect_commands.h"

#include "core/clip_report.h"
#include "core/sample.h"
#include "core/undo_store.h"
#include "effect_list.h"

float LengthFactor(TLengthFactor kind, float ratio, bool keepLength) {
    switch (kind) {
    case TLengthFactor::Transpose: return keepLength ? 1.0f : 1 / ratio;
    case TLengthFactor::Stretch: return ratio;
    case TLengthFactor::InPlace: break;
    }
    return TUndoStore::kInPlace;
}

TCommandResult RunPreparedEffect(const TEffectDescriptor& effect, const TPreparedEffect& prepared, TSample& take,
                                 TUndoStore& undo, TStatusLine* status, TClipReport* clips) {
    const uint32_t from = take.Mark().From(), length = take.Mark().Length();
    const uint32_t takeLength = take.Length();
    const std::string name = prepared.undoName.empty() ? effect.undoName : prepared.undoName;
    undo.Record(name, from, length, LengthFactor(effect.factor, prepared.ratio, prepared.keepLength));
    const uint32_t failures = take.Store().WriteFailures();
    const TClipCount count(take, name);
    const TCommandResult result = RunUndoable(take, undo, name, true, [&] {
        const bool ran = prepared.run(take, status);
        // Everything outside the range stays, so the range grew or shrank by
        // as much as the take did. Noted after a halt or a failure as well:
        // the frames a stopped transpose inserted go again on Undo.
        if (effect.factor != TLengthFactor::InPlace && length > 0)
            undo.NoteResultLength(uint32_t(int64_t(length) + int64_t(take.Length()) - int64_t(takeLength)));
        return ran && take.Store().WriteFailures() == failures;
    });
    if (clips) *clips = count.Report();
    return result;
}

TCommandResult RunEffectCommand(TCommand command, TSample& take, TUndoStore& undo, const TEffectParameters& parameters,
                                TStatusLine* status, TClipReport* clips) {
    const TEffectDescriptor* effect = FindEffectCommand(command);
    if (!effect || take.IsBusy() || take.IsEmpty()) return TCommandResult::Refused;
    TPreparedEffect prepared;
    if (!effect->fromSettings(parameters, take, prepared)) return TCommandResult::Refused;
    return RunPreparedEffect(*effect, prepared, take, undo, status, clips);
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
