#include "sample_view.h"

#include "core/app_context.h"
#include "core/file_transfer.h"
#include "core/sample.h"
#include "core/take_commands.h"
#include "core/undo_store.h"
#include "undo_history.h"

// The view side of the edit commands: the take's command has checked its
// guard, saved its undo data and updated the mark.

TViewUpdate TSampleView::AfterRemoval() {
    TViewUpdate u;
    u.statusTexts = true;
    // With no sound left there is no range to clamp to and nothing to scroll, so erasing the
    // client area is enough.
    if (take_.IsEmpty()) {
        u.eraseAll = true;
        return u;
    }
    // The shorter take may end before the mark or the view does, so both are cut back before the
    // scroll bar and the redraw are worked out.
    take_.Mark().ClampTo(take_.Length());
    view_.ClampTo(take_.Length());
    u |= UpdateScrollBar();
    return u |= RedrawAll();
}

// What was marked is gone: the mark becomes the position where it was, so
// that a second Delete does not remove the sound that moved up into it.
void TSampleView::CollapseMark(uint32_t at) {
    take_.Mark().Push(at, at);
}

TViewUpdate TSampleView::Cut(TUndoStore& undo, TClipboard& clipboard, TStatusLine* status) {
    const uint32_t at = take_.Mark().From();
    switch (CutCommand(take_, undo, clipboard, status)) {
    case TCommandResult::Refused: return {};
    case TCommandResult::Failed: return {.statusTexts = true};
    case TCommandResult::Done: break;
    }
    CollapseMark(at);
    return AfterRemoval();
}

TViewUpdate TSampleView::Copy(TClipboard& clipboard, TStatusLine* status) {
    if (CopyCommand(take_, clipboard, status) == TCommandResult::Refused) return {};
    return {.statusTexts = true};
}

TViewUpdate TSampleView::Delete(TUndoStore& undo, TStatusLine* status) {
    const uint32_t at = take_.Mark().From();
    const TCommandResult result = DeleteCommand(take_, undo, status);
    if (result == TCommandResult::Refused) return {};
    if (result == TCommandResult::Done) CollapseMark(at);
    return AfterRemoval();
}

// After a paste into an empty take the view covers the pasted data.
TViewUpdate TSampleView::AfterPaste(bool wasEmpty) {
    if (wasEmpty) view_.Set(view_.From(), take_.Length());
    TViewUpdate u = RedrawAll();
    u.eraseAll = u.statusTexts = true;
    return u |= UpdateScrollBar();
}

TViewUpdate TSampleView::Paste(TUndoStore& undo, TClipboard& clipboard, TStatusLine* status) {
    const bool wasEmpty = take_.IsEmpty();
    if (PasteCommand(take_, undo, clipboard, status) != TCommandResult::Done) return {};
    return AfterPaste(wasEmpty);
}

TViewUpdate TSampleView::Mix(TUndoStore& undo, TClipboard& clipboard, double takeVolume, double clipboardVolume,
                             TStatusLine* status, TClipReport* clips) {
    if (MixCommand(take_, undo, clipboard, takeVolume, clipboardVolume, status, clips) != TCommandResult::Done) return {};
    // Only the marked stretch is redrawn; the view and the scroll bar are left alone.
    TViewUpdate u = RedrawStretch(take_.Mark().From(), take_.Mark().To());
    u.statusTexts = true;
    return u;
}

TViewUpdate TSampleView::Mute(TUndoStore& undo, TStatusLine* status) {
    if (MuteCommand(take_, undo, status) != TCommandResult::Done) return {};
    TViewUpdate u = RedrawStretch(take_.Mark().From(), take_.Mark().To());
    u.statusTexts = true;
    return u;
}

TViewUpdate TSampleView::StepHistory(TUndoStore& undo, bool redo, uint32_t steps, std::string* said) {
    const bool wasEmpty = take_.IsEmpty();
    uint32_t done = 0;
    std::string last;
    TCommandResult result = TCommandResult::Done;
    for (; done < steps; ++done) {
        // The name is read before the step, because the step changes which record is next in the
        // store.
        const std::string name = redo ? undo.RedoName() : undo.OperationName();
        result = (redo ? RedoCommand : UndoCommand)(take_, undo);
        // If the third of three steps fails, done stays 2 and last holds the second step's name,
        // so the text reports just the two that worked.
        if (result != TCommandResult::Done) break;
        last = name;
    }
    // A failed step may have changed the take all the same.
    if (done == 0 && result == TCommandResult::Refused) return {};
    if (said && done > 0) *said = HistoryStatusText(redo, last, done);
    // The store gave back the view along with the mark.
    TViewUpdate u = RedrawAll();
    // The full erase is needed only when the steps took the take from empty to sound or back.
    u.eraseAll = take_.IsEmpty() != wasEmpty;
    view_.ClampTo(take_.Length());
    u |= UpdateScrollBar();
    u.statusTexts = true;
    return u;
}

TViewUpdate TSampleView::CopyToFile(const std::filesystem::path& target, TStatusLine* status) {
    CopyToFileCommand(take_, target, status);
    return {.statusTexts = true};
}

TViewUpdate TSampleView::PasteFromFile(TUndoStore& undo, const std::filesystem::path& path, TStatusLine* status) {
    TViewUpdate u = RedrawAll();
    u.statusTexts = true;
    if (path.empty()) return u;
    if (!FileExists(path)) {
        take_.Services().ErrorBox(path.filename().string(), " does not exist.");
        return {};
    }
    const bool wasEmpty = take_.IsEmpty();
    if (PasteFromFileCommand(take_, undo, path, status) == TCommandResult::Refused) return {};
    take_.Services().TakeStateChanged();
    if (take_.IsEmpty()) return u |= UpdateScrollBar();
    return u |= AfterPaste(wasEmpty);
}
