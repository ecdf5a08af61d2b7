#include "take_commands.h"

#include "app_context.h"
#include "file_transfer.h"
#include "sample.h"
#include "undo_store.h"

namespace {

TCommandResult Result(bool ok) { return ok ? TCommandResult::Done : TCommandResult::Failed; }

// After a paste: the pasted stretch is marked, and an empty take has sound again.
void FinishPaste(TSample& take, TUndoStore& undo, bool wasEmpty) {
    if (wasEmpty) take.Mark().Set(take.Mark().From(), take.Length());
    take.SetEmpty(false);
    undo.Commit();
    Context().TakeStateChanged();
}

}  // namespace

TCommandResult CutCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, TStatusLine* status) {
    if (take.IsBusy() || take.IsEmpty()) return TCommandResult::Refused;
    if (take.Mark().Length() == 0) {
        Context().ErrorBox("Cannot cut entire take", "");
        return TCommandResult::Refused;
    }
    undo.Record("Cut", take.Mark().From(), take.Mark().Length());
    const bool ok = take.CopyToClipboard(clipboard, true, status);
    undo.Commit();
    take.Mark().ClampTo(take.Length());
    return Result(ok);
}

TCommandResult CopyCommand(TSample& take, TClipboard& clipboard, TStatusLine* status) {
    if (take.IsChanging() || take.IsEmpty()) return TCommandResult::Refused;
    return Result(take.CopyToClipboard(clipboard, false, status));
}

TCommandResult DeleteCommand(TSample& take, TUndoStore& undo, TStatusLine* status) {
    if (take.IsBusy() || take.Mark().Length() == 0) return TCommandResult::Refused;
    undo.Record("Delete", take.Mark().From(), take.Mark().Length());
    take.DeleteFrames(take.Mark().From(), take.Mark().To(), status);
    undo.Commit();
    Context().TakeStateChanged();
    take.Mark().ClampTo(take.Length());
    return TCommandResult::Done;
}

TCommandResult PasteCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, TStatusLine* status) {
    if (take.IsBusy() || !take.ClipboardFlag()) return TCommandResult::Refused;
    const bool wasEmpty = take.IsEmpty();
    undo.Record("Paste", take.Mark().From(), 0);
    if (!take.PasteFromClipboard(clipboard, status)) {
        undo.Commit();
        return TCommandResult::Failed;
    }
    FinishPaste(take, undo, wasEmpty);
    return TCommandResult::Done;
}

TCommandResult MixCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, double takeVolume,
                          double clipboardVolume, TStatusLine* status) {
    if (take.IsBusy() || !take.ClipboardFlag()) return TCommandResult::Refused;
    undo.Record("Mix", take.Mark().From(), take.Mark().Length());
    const bool ok = take.MixFromClipboard(clipboard, takeVolume, clipboardVolume, status);
    undo.Commit();
    return Result(ok);
}

TCommandResult MuteCommand(TSample& take, TUndoStore& undo, TStatusLine* status) {
    if (take.IsBusy()) return TCommandResult::Refused;
    undo.Record("Mute", take.Mark().From(), take.Mark().Length());
    take.MuteRange(status);
    undo.Commit();
    return TCommandResult::Done;
}

TCommandResult CopyToFileCommand(TSample& take, const std::filesystem::path& target, TStatusLine* status) {
    return Result(take.CopyRangeToFile(target, status));
}

TCommandResult PasteFromFileCommand(TSample& take, TUndoStore& undo, const std::filesystem::path& path,
                                    TStatusLine* status) {
    if (take.IsBusy() || !FileExists(path)) return TCommandResult::Refused;
    const bool wasEmpty = take.IsEmpty();
    const uint32_t lengthBefore = take.Length();
    undo.Record("Paste from File", take.Mark().From(), 0);
    const bool pasted = take.PasteFromFile(path, status);
    // A paste that stopped after opening its gap can still be taken back.
    if (pasted || take.Length() != lengthBefore) FinishPaste(take, undo, wasEmpty);
    else undo.Commit();
    return Result(pasted);
}

namespace {

TCommandResult StepHistory(TSample& take, TUndoStore& undo, bool redo) {
    if (take.IsBusy() || !(redo ? undo.RedoAvailable() : undo.Available())) return TCommandResult::Refused;
    const bool done = redo ? undo.Redo() : undo.Undo();
    take.Mark().ClampTo(take.Length());
    Context().TakeStateChanged();
    return Result(done);
}

}  // namespace

TCommandResult UndoCommand(TSample& take, TUndoStore& undo) { return StepHistory(take, undo, false); }

TCommandResult RedoCommand(TSample& take, TUndoStore& undo) { return StepHistory(take, undo, true); }
