#include "effect_commands.h"

#include "core/sample.h"
#include "core/undo_store.h"
#include "effect_list.h"

TCommandResult RunPreparedEffect(const TEffectDescriptor& effect, const TPreparedEffect& prepared, TSample& take,
                                 TUndoStore& undo, TStatusLine* status) {
    undo.Record(prepared.undoName.empty() ? effect.undoName : prepared.undoName, take.Mark().From(),
                take.Mark().Length(), prepared.wholeFrames ? TUndoScope::WholeFrames : TUndoScope::Selection);
    const bool ran = prepared.run(take, status);
    // After a halt as well: what the effect did so far is what Undo takes back.
    undo.Commit();
    return ran ? TCommandResult::Done : TCommandResult::Failed;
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
