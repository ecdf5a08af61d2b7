#include "take_commands.h"

#include "app_context.h"
#include "clip_report.h"
#include "file_transfer.h"
#include "sample.h"
#include "undo_store.h"

namespace {

TCommandResult Result(bool ok) { return ok ? TCommandResult::Done : TCommandResult::Failed; }

// After a paste: the pasted stretch is marked, and an empty take has sound again.
void FinishPaste(TSample& take, TUndoStore& undo, bool wasEmpty, const char* name) {
    if (wasEmpty) take.Mark().Set(take.Mark().From(), take.Length());
    take.SetEmpty(false);
    undo.Record(name, take.Mark().From(), take.Mark().Length(), TUndoStore::kInserted);
    Context().TakeStateChanged();
}

}  // namespace

TCommandResult CutCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, TStatusLine* status) {
    if (take.IsBusy() || take.IsEmpty()) return TCommandResult::Refused;
    if (take.Mark().Length() == 0) {
        Context().ErrorBox("Cannot cut entire take", "");
        return TCommandResult::Refused;
    }
    undo.Record("Cut", take.Mark().From(), take.Mark().Length(), TUndoStore::kRemoved);
    const bool ok = take.CopyToClipboard(clipboard, true, status);
    take.Mark().ClampTo(take.Length());
    return Result(ok);
}

TCommandResult CopyCommand(TSample& take, TClipboard& clipboard, TStatusLine* status) {
    if (take.IsChanging() || take.IsEmpty()) return TCommandResult::Refused;
    return Result(take.CopyToClipboard(clipboard, false, status));
}

TCommandResult DeleteCommand(TSample& take, TUndoStore& undo, TStatusLine* status) {
    if (take.IsBusy() || take.Mark().Length() == 0) return TCommandResult::Refused;
    undo.Record("Delete", take.Mark().From(), take.Mark().Length(), TUndoStore::kRemoved);
    take.DeleteFrames(take.Mark().From(), take.Mark().To(), status);
    Context().TakeStateChanged();
    take.Mark().ClampTo(take.Length());
    return TCommandResult::Done;
}

TCommandResult PasteCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, TStatusLine* status) {
    if (take.IsBusy() || !take.ClipboardFlag()) return TCommandResult::Refused;
    const bool wasEmpty = take.IsEmpty();
    if (!take.PasteFromClipboard(clipboard, status)) return TCommandResult::Failed;
    FinishPaste(take, undo, wasEmpty, "Paste");
    return TCommandResult::Done;
}

TCommandResult MixCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, double takeVolume,
                          double clipboardVolume, TStatusLine* status, TClipReport* clips) {
    if (take.IsBusy() || !take.ClipboardFlag()) return TCommandResult::Refused;
    undo.Record("Mix", take.Mark().From(), take.Mark().Length(), TUndoStore::kInPlace);
    const TClipCount count(take, "Mix");
    const bool ok = take.MixFromClipboard(clipboard, takeVolume, clipboardVolume, status);
    if (clips) *clips = count.Report();
    return Result(ok);
}

TCommandResult MuteCommand(TSample& take, TUndoStore& undo, TStatusLine* status) {
    if (take.IsBusy()) return TCommandResult::Refused;
    undo.Record("Mute", take.Mark().From(), take.Mark().Length(), TUndoStore::kInPlace);
    take.MuteRange(status);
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
    const bool pasted = take.PasteFromFile(path, status);
    // A paste that stopped after opening its gap can still be taken back.
    if (pasted || take.Length() != lengthBefore) FinishPaste(take, undo, wasEmpty, "Paste from File");
    return Result(pasted);
}

TCommandResult UndoCommand(TSample& take, TUndoStore& undo) {
    if (take.IsBusy() || !undo.Available()) return TCommandResult::Refused;
    undo.Undo();
    take.Mark().ClampTo(take.Length());
    Context().TakeStateChanged();
    return TCommandResult::Done;
}
