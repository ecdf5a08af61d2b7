#include "take_commands.h"

#include "app_context.h"
#include "clip_report.h"
#include "file_transfer.h"
#include "sample.h"
#include "undo_store.h"

namespace {

TCommandResult Result(bool ok) { return ok ? TCommandResult::Done : TCommandResult::Failed; }

// After a paste: the pasted stretch is marked, and an empty take has sound again.
void FinishPaste(TSample& take, bool wasEmpty) {
    if (wasEmpty) take.Mark().Set(take.Mark().From(), take.Length());
    take.SetEmpty(false);
    take.Services().TakeStateChanged();
}

TCommandResult StepHistory(TSample& take, TUndoStore& undo, bool redo) {
    if (take.IsBusy() || !(redo ? undo.RedoAvailable() : undo.Available())) return TCommandResult::Refused;
    TRunningOperation running(take.State(), redo ? "Redo" : "Undo");
    const bool done = redo ? undo.Redo() : undo.Undo();
    take.Mark().ClampTo(take.Length());
    take.Services().TakeStateChanged();
    return Result(done);
}

}  // namespace

TCommandResult RunUndoable(TSample& take, TUndoStore& undo, const std::string& name, uint32_t from, uint32_t length,
                           TUndoChange change, const std::function<bool()>& operation) {
    const uint32_t halts = take.Services().HaltsReported();
    const bool modifiedBefore = take.IsModified();
    TRunningOperation running(take.State(), name);
    undo.Record(name, from, length, change);
    const bool given = undo.Pending();
    if (operation()) {
        undo.Commit();
        return TCommandResult::Done;
    }
    if (given && take.Services().HaltsReported() == halts) {
        // Nothing is kept of a failed operation, not even the modified flag it set.
        if (undo.Abandon()) take.SetModified(modifiedBefore);
    } else {
        // A halted operation keeps what it did, and Undo takes that back.
        undo.Commit();
    }
    take.Services().TakeStateChanged();
    return TCommandResult::Failed;
}

TCommandResult CutCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, TStatusLine* status) {
    if (take.IsBusy() || take.IsEmpty()) return TCommandResult::Refused;
    if (take.Mark().Length() == 0) {
        take.Services().ErrorBox("Cannot cut entire take", "");
        return TCommandResult::Refused;
    }
    const TCommandResult result = RunUndoable(take, undo, "Cut", take.Mark().From(), take.Mark().Length(),
                                              TUndoChange::Resizes,
                                              [&] { return take.CopyToClipboard(clipboard, true, status); });
    take.Mark().ClampTo(take.Length());
    return result;
}

TCommandResult CopyCommand(TSample& take, TClipboard& clipboard, TStatusLine* status) {
    // Copying records no undo step, and it tests IsChanging where the edits test IsBusy.
    if (take.IsChanging() || take.IsEmpty()) return TCommandResult::Refused;
    return Result(take.CopyToClipboard(clipboard, false, status));
}

TCommandResult DeleteCommand(TSample& take, TUndoStore& undo, TStatusLine* status) {
    if (take.IsBusy() || take.Mark().Length() == 0) return TCommandResult::Refused;
    const TCommandResult result =
        RunUndoable(take, undo, "Delete", take.Mark().From(), take.Mark().Length(), TUndoChange::Resizes,
                    [&] { return take.DeleteFrames(take.Mark().From(), take.Mark().To(), status); });
    take.Services().TakeStateChanged();
    take.Mark().ClampTo(take.Length());
    return result;
}

TCommandResult PasteCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, TStatusLine* status) {
    if (take.IsBusy() || !take.ClipboardFlag()) return TCommandResult::Refused;
    // Read before the paste, which changes the length; FinishPaste needs to know how the take was.
    // The undo step has length 0 because a paste inserts at the mark start and replaces nothing.
    const bool wasEmpty = take.IsEmpty();
    // A paste that fails takes its own gap out again.
    if (RunUndoable(take, undo, "Paste", take.Mark().From(), 0, TUndoChange::Resizes,
                    [&] { return take.PasteFromClipboard(clipboard, status); }) != TCommandResult::Done)
        return TCommandResult::Failed;
    FinishPaste(take, wasEmpty);
    return TCommandResult::Done;
}

TCommandResult MixCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, double takeVolume,
                          double clipboardVolume, TStatusLine* status, TClipReport* clips) {
    if (take.IsBusy() || !take.ClipboardFlag()) return TCommandResult::Refused;
    // Created before the operation and asked for its report after it, so that the count spans the
    // mix. The report is also given for a failed mix, but a refused one leaves clips untouched.
    const TClipCount count(take, "Mix");
    const TCommandResult result =
        RunUndoable(take, undo, "Mix", take.Mark().From(), take.Mark().Length(), TUndoChange::InPlace,
                    [&] { return take.MixFromClipboard(clipboard, takeVolume, clipboardVolume, status); });
    if (clips) *clips = count.Report();
    return result;
}

TCommandResult MuteCommand(TSample& take, TUndoStore& undo, TStatusLine* status) {
    if (take.IsBusy()) return TCommandResult::Refused;
    // Muting works in place, so the length stays the same and the mark needs no clamping.
    return RunUndoable(take, undo, "Mute", take.Mark().From(), take.Mark().Length(), TUndoChange::InPlace,
                       [&] { return take.MuteRange(status); });
}

TCommandResult CopyToFileCommand(TSample& take, const std::filesystem::path& target, TStatusLine* status) {
    return Result(take.CopyRangeToFile(target, status));
}

TCommandResult PasteFromFileCommand(TSample& take, TUndoStore& undo, const std::filesystem::path& path,
                                    TStatusLine* status) {
    // A missing file is refused before a step is recorded; a file that exists but cannot be pasted
    // gives Failed instead.
    if (take.IsBusy() || !FileExists(path)) return TCommandResult::Refused;
    const bool wasEmpty = take.IsEmpty();
    if (RunUndoable(take, undo, "Paste from File", take.Mark().From(), 0, TUndoChange::Resizes,
                    [&] { return take.PasteFromFile(path, status); }) != TCommandResult::Done)
        return TCommandResult::Failed;
    FinishPaste(take, wasEmpty);
    return TCommandResult::Done;
}

TCommandResult UndoCommand(TSample& take, TUndoStore& undo) { return StepHistory(take, undo, false); }

TCommandResult RedoCommand(TSample& take, TUndoStore& undo) { return StepHistory(take, undo, true); }
