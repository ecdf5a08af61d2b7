#include "effect_commands.h"

#include "core/clip_report.h"
#include "core/sample.h"
#include "core/undo_store.h"
#include "effect_list.h"

TCommandResult RunPreparedEffect(const TEffectDescriptor& effect, const TPreparedEffect& prepared, TSample& take,
                                 TUndoStore& undo, TProgressToken& progress, TClipReport* clips) {
    const std::string name = prepared.undoName.empty() ? effect.undoName : prepared.undoName;
    const TUndoChange change = effect.resizes ? TUndoChange::Resizes
                               : prepared.wholeFrames ? TUndoChange::WholeInPlace
                                                      : TUndoChange::InPlace;
    const uint32_t failures = take.Store().WriteFailures();
    const TClipCount count(take, name);
    const TCommandResult result =
        RunUndoable(take, undo, name, take.Mark().From(), take.Mark().Length(), change,
                    [&] { return prepared.run(take, progress) && take.Store().WriteFailures() == failures; });
    if (clips) *clips = count.Report();
    return result;
}

TCommandResult RunEffectCommand(TCommand command, TSample& take, TUndoStore& undo, const TEffectParameters& parameters,
                                TProgressToken& progress, TClipReport* clips) {
    const TEffectDescriptor* effect = FindEffectCommand(command);
    if (!effect || take.IsBusy() || take.IsEmpty()) return TCommandResult::Refused;
    TPreparedEffect prepared;
    if (!effect->fromSettings(parameters, take, prepared)) return TCommandResult::Refused;
    return RunPreparedEffect(*effect, prepared, take, undo, progress, clips);
}

void ApplyViewRule(TEffectViewRule rule, TRangeHistory& view, uint32_t length) {
    switch (rule) {
    case TEffectViewRule::Keep: return;
    case TEffectViewRule::Transpose:
        // With length 100, a view of 120 to 150 becomes 0 to 100, and 40 to 150 becomes 40 to 100.
        view.Set(length < view.From() ? 0 : view.From(), length < view.To() ? length : view.To());
        return;
    case TEffectViewRule::TimeStretch: view.ClampTo(length); return;
    }
}
