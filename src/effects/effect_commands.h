#pragma once
#include <cstdint>

#include "core/range_history.h"
#include "core/take_commands.h"
#include "effect_descriptor.h"

class TSample;
class TProgressToken;
class TUndoStore;
struct TClipReport;

// The handler pattern once the parameters are known: undo data for the marked
// range under the effect's undo name (or the prepared one), the operation,
// and the record of what it did, the range's new length included. Done when
// the operation ran to its end and every write to the take's file held;
// Failed when it stopped early: after a halt the take keeps what was done,
// after a failure (the store could not be opened, memory, a full disk) it is
// given back from the undo data.
// clips, when given, gets the samples the effect clamped, under the undo name.
TCommandResult RunPreparedEffect(const TEffectDescriptor& effect, const TPreparedEffect& prepared, TSample& take,
                                 TUndoStore& undo, TProgressToken& progress, TClipReport* clips = nullptr);

// One effect command after its dialog ended with OK: Refused (nothing
// changed, no undo data) when the command is no effect command, when the take
// is empty or busy, or when the effect cannot start from the settings (the
// reverb algorithm cannot be found, the external module does not start);
// otherwise the result of RunPreparedEffect.
TCommandResult RunEffectCommand(TCommand command, TSample& take, TUndoStore& undo, const TEffectParameters& parameters,
                                TProgressToken& progress, TClipReport* clips = nullptr);

// The window's view after an effect of this rule left the take length frames long.
void ApplyViewRule(TEffectViewRule rule, TRangeHistory& view, uint32_t length);
