#include "effect_commands.h"

#include "core/sample.h"
#include "core/undo_store.h"
#include "effect_list.h"

TCommandResult RunPreparedEffect(const TEffectDescriptor& effect, const TPreparedEffect& prepared, TSample& take,
                                 TUndoStore& undo, TStatusLine* status) {
    const std::string name = prepared.undoName.empty() ? effect.undoName : prepared.undoName;
    const TUndoChange change = effect.resizes ? TUndoChange::Resizes
                               : prepared.wholeFrames ? TUndoChange::WholeInPlace
                                                      : TUndoChange::InPlace;
    const uint32_t failures = take.Store().WriteFailures();
    return RunUndoable(take, undo, name, take.Mark().From(), take.Mark().Length(), change,
                       [&] { return prepared.run(take, status) && take.Store().WriteFailures() == failures; });
}

TCommandResult RunEffectCommand(TCommand command, TSample& take, TUndoStore& undo, const TEffectParameters& parameters,
                                TStatusLine* status) {
    const TEffectDescriptor* effect = FindEffectCommand(command);
    if (!effect || take.IsBusy() || take.IsEmpty()) return TCommandResult::Refused;
    TPreparedEffect prepared;
    if (!effect->fromSettings(parameters, take, prepared)) return TCommandResult::Refused;
    return RunPreparedEffect(*effect, prepared, take, undo, status);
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
