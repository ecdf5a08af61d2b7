#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTimer>

#include "core/app_context.h"
#include "core/sample.h"
#include "view/settings.h"
#include "core/undo_store.h"
#include "format_dialog.h"
#include "main_frame.h"
#include "sample_window.h"
#include "sound_directory.h"

namespace fs = std::filesystem;

namespace {

enum : uint16_t {
    kExport = 101,
    kMix = 201,
    kCopyToFile = 202,
    kPasteFromFile = 203,
    kMarkAll = 208,
    kMarkView = 209,
    kMarkPrevious = 210,
    kViewAll = 301,
    kViewMarked = 302,
    kViewPrevious = 303,
    kZoom = 304,
    kCut = 24320,
    kCopy = 24321,
    kPaste = 24322,
    kDelete = 24323,
    kMute = 24324,
    kUndo = 24325,
    kSave = 24333,
    kSaveAs = 24334,
};

TSampleWindow::TCommandHandler& CommandHandler() {
    static TSampleWindow::TCommandHandler handler;
    return handler;
}

TSampleWindow::TMixDialog& MixDialog() {
    static TSampleWindow::TMixDialog dialog;
    return dialog;
}

// The wait cursor for as long as a command works on the take.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void TSampleWindow::SetCommandHandler(TCommandHandler handler) { CommandHandler() = std::move(handler); }

void TSampleWindow::SetMixDialog(TMixDialog dialog) { MixDialog() = std::move(dialog); }

TSampleWindow::TOperation::TOperation(TSampleWindow& w) : window(w) { ++window.operations_; }

TSampleWindow::TOperation::~TOperation() {
    if (--window.operations_ == 0 && window.closePending_)
        QTimer::singleShot(0, &window, [w = &window] { w->CloseWhenIdle(); });
}

bool TSampleWindow::HandleCommand(uint16_t command) {
    TOperation operation(*this);
    return RunCommand(command);
}

bool TSampleWindow::RunCommand(uint16_t command) {
    TStatusLine* info = &status_[kInfo];
    switch (command) {
        case kCut: {
            TWaitCursor wait;
            Apply(view_.Cut(*undo_, clipboard_, info));
            return true;
        }
        case kCopy: {
            TWaitCursor wait;
            Apply(view_.Copy(clipboard_, info));
            return true;
        }
        case kPaste: {
            TWaitCursor wait;
            Apply(view_.Paste(*undo_, clipboard_, info));
            return true;
        }
        case kDelete: {
            TWaitCursor wait;
            Apply(view_.Delete(*undo_, info));
            return true;
        }
        case kMute: {
            TWaitCursor wait;
            Apply(view_.Mute(*undo_, info));
            return true;
        }
        case kUndo: {
            TWaitCursor wait;
            Apply(view_.Undo(*undo_));
            return true;
        }
        case kRecordCommand: Record(); return true;
        case kPlayCommand: Play(); return true;
        case kStopCommand: Stop(); return true;
        case kMix: Mix(); return true;
        case kCopyToFile: CopyToFile(); return true;
        case kPasteFromFile: PasteFromFile(); return true;
        case kMarkAll: Apply(view_.MarkAll()); return true;
        case kMarkView: Apply(view_.MarkView()); return true;
        case kMarkPrevious: Apply(view_.MarkPrevious()); return true;
        case kViewAll: Apply(view_.ViewAll()); return true;
        case kViewMarked: Apply(view_.ViewMarked()); return true;
        case kViewPrevious: Apply(view_.ViewPrevious()); return true;
        case kZoom:
            Apply(view_.FlipZoom());
            SetZoomCheck();
            return true;
        case kSave:
            if (fileName_.empty()) SaveAs();
            else Save();
            return true;
        case kSaveAs: SaveAs(); return true;
        case kExport: Export(); return true;
        default: return CommandHandler() && CommandHandler()(*this, command);
    }
}

void TSampleWindow::SetZoomCheck() {
    if (auto* frame = qobject_cast<TMainFrame*>(window()))
        if (QAction* zoom = frame->Action(kZoom)) {
            zoom->setCheckable(true);
            zoom->setChecked(view_.ZoomDown());
        }
}

void TSampleWindow::Mix() {
    if (take_->IsBusy() || !take_->ClipboardFlag() || !MixDialog()) return;
    double takeVolume = 1.0, clipboardVolume = 1.0;
    if (!MixDialog()(*this, takeVolume, clipboardVolume)) return;
    TWaitCursor wait;
    Apply(view_.Mix(*undo_, clipboard_, takeVolume, clipboardVolume, &status_[kInfo]));
}

fs::path TSampleWindow::AskFileName(const QString& caption, bool save) {
    QFileDialog dialog(this, caption, SoundDialogStart(), QStringLiteral("*.WAV"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question is the program's own, below.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A missing source file gets the program's own message.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("WAV"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const fs::path path = dialog.selectedFiles().front().toStdString();
    std::error_code error;
    if (save && fs::exists(path, error) &&
        Context().Ask(path.filename().string() + " already exists. Overwrite?", false) != TAnswer::Yes)
        return {};
    return path;
}

bool TSampleWindow::Save() {
    bool saved;
    {
        TWaitCursor wait;
        saved = take_->Save(fileName_, &status_[kInfo]);
    }
    title_ = QString::fromStdString(fileName_.filename().string());
    setWindowTitle(title_);
    ShowStatusTexts();
    return saved;
}

bool TSampleWindow::SaveAs() {
    const fs::path previous = fileName_;
    const QString previousTitle = title_;
    const fs::path chosen = AskFileName(QStringLiteral("File Save As"), true);
    if (chosen.empty()) return false;
    fileName_ = chosen;
    const bool wasDirect = take_->DirectEdit() && !take_->MoveOnSave();
    if (!Save()) {
        // The take was not written there: it keeps the name of the file that holds it.
        fileName_ = previous;
        title_ = previousTitle;
        setWindowTitle(title_);
        return false;
    }
    // Edits in place go on in the new file from now on.
    if (wasDirect) take_->SetPath(fileName_);
    return true;
}

void TSampleWindow::Export() {
    TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    TFormatDialog dialog(TFormatDialog::kExportTemplate, format, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const fs::path path = AskFileName(QStringLiteral("Export File Name"), true);
    if (path.empty()) return;
    {
        TWaitCursor wait;
        take_->Export(format, path, &status_[kInfo]);
    }
    ShowStatusTexts();
}

void TSampleWindow::CopyToFile() {
    const fs::path path = AskFileName(QStringLiteral("Copy To File"), true);
    if (path.empty()) return;
    TWaitCursor wait;
    Apply(view_.CopyToFile(path, &status_[kInfo]));
}

void TSampleWindow::PasteFromFile() {
    const fs::path path = AskFileName(QStringLiteral("Paste From File"), false);
    TWaitCursor wait;
    Apply(view_.PasteFromFile(*undo_, path, &status_[kInfo]));
}

// ---- Closing ----

void TSampleWindow::CloseWhenIdle() {
    if (operations_ > 0) {
        closePending_ = true;
        return;
    }
    closePending_ = false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

void TSampleWindow::closeEvent(QCloseEvent* event) {
    // Asked whether it may close: the settings are written first.
    SaveSettings();
    if (!closeConfirmed_) {
        if (take_->TransportState() != kTransportIdle) {
            Context().ErrorBox("Cannot close window while playing or recording.", "");
            event->ignore();
            return;
        }
        if (valid_ && take_->IsModified() && !take_->DirectEdit()) {
            switch (Context().Ask(windowTitle().toStdString() + " has changed, save?", true)) {
                case TAnswer::Cancel: event->ignore(); return;
                case TAnswer::Yes:
                    // A take that could not be saved stays open.
                    if (!(fileName_.empty() ? SaveAs() : Save())) {
                        event->ignore();
                        return;
                    }
                    break;
                case TAnswer::No: break;
            }
        }
        closeConfirmed_ = true;
        if (view_.Display().computing) view_.Display().abortRequest = true;
        else if (take_->Activity() != kActivityIdle) Context().RequestHalt(take_->TakeNumber());
    }
    // An operation of this take still runs further up the stack: the window
    // goes once it has returned.
    if (operations_ > 0) {
        closePending_ = true;
        event->ignore();
        return;
    }
    event->accept();
}
