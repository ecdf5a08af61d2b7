#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QMdiSubWindow>
#include <QTimer>

#include "core/app_context.h"
#include "core/clip_report.h"
#include "core/sample.h"
#include "view/settings.h"
#include "core/undo_store.h"
#include "format_dialog.h"
#include "formats/sound_writer.h"
#include "main_frame.h"
#include "properties_dialog.h"
#include "sample_window.h"
#include "window_commands.h"
#include "sound_directory.h"
#include "sound_file_dialogs.h"

namespace fs = std::filesystem;

namespace {

// The wait cursor for as long as a command works on the take.
struct TWaitCursor {
    // Qt keeps override cursors on a stack, so each set needs its own restore; the destructor
    // gives it on early returns too, and nested waits unwind in order.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Operations nest, since a dialog or a long computation runs events that can start another one;
// hence a count and not a flag.
TSampleWindow::TOperation::TOperation(TSampleWindow& w) : window(w) { ++window.operations_; }

// Only the outermost operation, bringing the count to 0, resumes a pending close. It goes through
// the event loop because the window's own methods are still on the stack here and closing may
// destroy it. With the window as the timer's context, the call is dropped if the window is gone
// first.
TSampleWindow::TOperation::~TOperation() {
    if (--window.operations_ == 0 && window.closePending_)
        QTimer::singleShot(0, &window, [w = &window] { w->CloseWhenIdle(); });
}

bool TSampleWindow::HandleCommand(TCommand command) {
    TOperation operation(*this);
    return RunCommand(command);
}

bool TSampleWindow::RunCommand(TCommand command) {
    TStatusLine* info = &status_[kInfo];
    if (!view_.ClipReport().empty()) ShowClipReport({});
    switch (command) {
        case TCommand::Cut: {
            TWaitCursor wait;
            Apply(view_.Cut(*undo_, clipboard_, info));
            return true;
        }
        case TCommand::Copy: {
            TWaitCursor wait;
            Apply(view_.Copy(clipboard_, info));
            return true;
        }
        case TCommand::Paste: {
            TWaitCursor wait;
            Apply(view_.Paste(*undo_, clipboard_, info));
            return true;
        }
        case TCommand::Delete: {
            TWaitCursor wait;
            Apply(view_.Delete(*undo_, info));
            return true;
        }
        case TCommand::Mute: {
            TWaitCursor wait;
            Apply(view_.Mute(*undo_, info));
            return true;
        }
        case TCommand::Undo: StepHistory(false, 1); return true;
        case TCommand::Redo: StepHistory(true, 1); return true;
        case TCommand::Record: Record(); return true;
        case TCommand::Play: Play(); return true;
        case TCommand::Stop: Stop(); return true;
        case TCommand::MonitorInput: MonitorInput(); return true;
        case TCommand::Mix: Mix(); return true;
        case TCommand::CopyToFile: CopyToFile(); return true;
        case TCommand::PasteFromFile: PasteFromFile(); return true;
        case TCommand::MarkAll: Apply(view_.MarkAll()); return true;
        case TCommand::MarkView: Apply(view_.MarkView()); return true;
        case TCommand::MarkPrevious: Apply(view_.MarkPrevious()); return true;
        case TCommand::ViewAll: Apply(view_.ViewAll()); return true;
        case TCommand::ViewMarked: Apply(view_.ViewMarked()); return true;
        case TCommand::ViewPrevious: Apply(view_.ViewPrevious()); return true;
        case TCommand::ZoomIn: Apply(view_.ZoomAtCursor(1)); return true;
        case TCommand::ZoomOut: Apply(view_.ZoomAtCursor(-1)); return true;
        case TCommand::Zoom:
            Apply(view_.FlipZoom());
            SetZoomCheck();
            return true;
        case TCommand::Save:
            if (fileName_.empty()) SaveAs();
            else Save();
            return true;
        case TCommand::SaveAs: SaveAs(); return true;
        case TCommand::Export: Export(); return true;
        case TCommand::Properties: Properties(); return true;
        default: return parts_.commands.Run(*this, command);
    }
}

void TSampleWindow::StepHistory(bool redo, uint32_t steps) {
    // Declared outside the block so that the text outlives the wait cursor and is shown after the
    // cursor is restored.
    std::string said;
    {
        TWaitCursor wait;
        Apply(view_.StepHistory(*undo_, redo, steps, &said));
    }
    if (!said.empty())
        if (auto* frame = qobject_cast<TMainFrame*>(window())) frame->StatusLine().SetText(said);
}

void TSampleWindow::SetZoomCheck() {
    if (auto* frame = qobject_cast<TMainFrame*>(window()))
        if (QAction* zoom = frame->Action(TCommand::Zoom)) {
            // An action has to be checkable before a checked state takes hold, so this comes
            // first.
            zoom->setCheckable(true);
            zoom->setChecked(view_.ZoomDown());
        }
}

void TSampleWindow::Mix() {
    if (take_->IsBusy() || !take_->ClipboardFlag()) return;
    double takeVolume = 1.0, clipboardVolume = 1.0;
    // The levels are asked for before the wait cursor goes up, and a refusal leaves the take
    // untouched.
    if (!parts_.commands.AskMixLevels(*this, takeVolume, clipboardVolume)) return;
    TWaitCursor wait;
    TClipReport clips;
    Apply(view_.Mix(*undo_, clipboard_, takeVolume, clipboardVolume, &status_[kInfo], &clips));
    ShowClipReport(clips.Text());
}

fs::path TSampleWindow::AskFileName(const QString& caption, bool save, const QStringList& filters,
                                    const QStringList& suffixes, int* selected, const fs::path& proposed) {
    const QStringList names = filters.isEmpty() ? QStringList{QStringLiteral("WAVE (*.wav *.WAV)")} : filters;
    const QStringList extensions = suffixes.isEmpty() ? QStringList{QStringLiteral("wav")} : suffixes;
    QFileDialog dialog(this, caption,
                       proposed.empty() ? SoundDialogStart(parts_.services, parts_.settings)
                                        : QString::fromStdString(proposed.parent_path().string()));
    dialog.setNameFilters(names);
    const int first = selected && *selected >= 0 && *selected < names.size() ? *selected : 0;
    dialog.selectNameFilter(names[first]);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question is the program's own, below.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A missing source file gets the program's own message.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The name gets the chosen type's extension, in lower case, unless it has one.
    dialog.setDefaultSuffix(extensions[first]);
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        const int index = names.indexOf(filter);
        if (index >= 0 && index < extensions.size()) dialog.setDefaultSuffix(extensions[index]);
    });
    // The name is filled in without selecting the file in the list: a
    // selection there would win over a name the user then types.
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name && !proposed.empty()) {
        const QSignalBlocker quiet(name);
        name->setText(QString::fromStdString(proposed.filename().string()));
    }
    // The filter follows the extension of the name as it is typed.
    if (name)
        connect(name, &QLineEdit::textEdited, &dialog, [&](const QString& text) {
            const int index = int(extensions.indexOf(QFileInfo(text).suffix().toLower()));
            if (index >= 0 && index < names.size() && dialog.selectedNameFilter() != names[index]) {
                dialog.selectNameFilter(names[index]);
                dialog.setDefaultSuffix(extensions[index]);
            }
        });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (selected) *selected = int(names.indexOf(dialog.selectedNameFilter()));
    const fs::path path = dialog.selectedFiles().front().toStdString();
    std::error_code error;
    if (save && fs::exists(path, error) &&
        parts_.services.Ask(path.filename().string() + " already exists. Overwrite?", false) != TAnswer::Yes)
        return {};
    return path;
}

bool TSampleWindow::Save() {
    // Only a file that holds the take as it is gets it written back; any other asks for a name.
    if (!source_.KeepsEverything()) return SaveAs();
    return SaveIn(source_.type.value_or(TSoundFileType::Wave), 0.5);
}

bool TSampleWindow::SaveIn(TSoundFileType type, double quality) {
    bool saved;
    std::string note;
    {
        TWaitCursor wait;
        saved = SaveSoundFile(*take_, type, quality, fileName_, &status_[kInfo], &note);
    }
    title_ = QString::fromStdString(fileName_.filename().string());
    captionTellsSource_ = false;
    RefreshTitle();
    setAccessibleName(title_);
    ShowStatusTexts();
    if (saved) source_ = TSoundSource::Written(type, take_->Format());
    if (!note.empty()) status_[kInfo].SetText(note);
    // The frame's title loses its "*".
    parts_.services.TakeStateChanged();
    return saved;
}

bool TSampleWindow::SaveAs() {
    const fs::path previous = fileName_;
    const QString previousTitle = title_;
    const TSaveTypes types = SaveTypes();
    // The type the take came from is proposed, else WAVE.
    const auto current = std::find(types.types.begin(), types.types.end(), source_.type.value_or(TSoundFileType::Wave));
    int selected = current == types.types.end() ? 0 : int(current - types.types.begin());
    // It starts in the file's folder with its name filled in.
    const fs::path chosen =
        AskFileName(QStringLiteral("Save As"), true, types.filters, types.suffixes, &selected, fileName_);
    if (chosen.empty()) return false;
    // A known extension decides the type, else the chosen filter.
    const TSoundFileType type =
        TypeFromExtension(chosen).value_or(selected >= 0 ? types.types[size_t(selected)] : TSoundFileType::Wave);
    double quality = 0.5;
    if (TypeInfo(type).lossy && !AskQuality(this, type, quality)) return false;
    fileName_ = chosen;
    const bool wasDirect = take_->Store().DirectEdit() && !take_->MoveOnSave() && type == TSoundFileType::Wave;
    if (!SaveIn(type, quality)) {
        // The take was not written there: it keeps the name of the file that holds it.
        fileName_ = previous;
        title_ = previousTitle;
        RefreshTitle();
        return false;
    }
    // Edits in place go on in the new file from now on.
    if (wasDirect) take_->Store().SetPath(fileName_);
    AddRecentFile(parts_.settings, fileName_);
    return true;
}

void TSampleWindow::Export() {
    TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    TWriteChoice choice{TSoundFileType::Wave, format, 0.5, TRateConversion::HighQuality};
    TFormatDialog dialog(parts_.services, TFormatDialog::kExportTemplate, format, this, &choice);
    if (dialog.exec() != QDialog::Accepted) return;
    const TSoundFileTypeInfo& type = TypeInfo(choice.type);
    const QString filter = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(type.name), QString::fromLatin1(type.patterns));
    const fs::path path = AskFileName(QStringLiteral("Export"), true, {filter}, {QString::fromLatin1(type.extension)});
    if (path.empty()) return;
    std::string note;
    {
        TWaitCursor wait;
        WriteSoundFile(*take_, choice, path, "Exporting (press escape to cancel) ", &status_[kInfo], &note);
    }
    ShowStatusTexts();
    if (!note.empty()) status_[kInfo].SetText(note);
}

void TSampleWindow::Properties() {
    TPropertiesDialog dialog(take_->Tags(), title_, this);
    if (dialog.exec() != QDialog::Accepted || dialog.Tags() == take_->Tags() || take_->IsBusy()) return;
    take_->SetTags(dialog.Tags());
    take_->SetModified(true);
    // The frame's title gets its "*".
    take_->Services().TakeStateChanged();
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
    // Still busy, for instance when a new operation began before the timer fired: the request is
    // noted again and the end of the last operation repeats the call.
    if (operations_ > 0) {
        closePending_ = true;
        return;
    }
    closePending_ = false;
    // Inside an MDI area the enclosing subwindow is closed, not just its content; it asks this
    // widget in turn, so closeEvent still decides.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

void TSampleWindow::closeEvent(QCloseEvent* event) {
    // Asked whether it may close: the settings are written first.
    SaveSettings(parts_.settings);
    if (!closeConfirmed_) {
        if (take_->Transport().State() != kTransportIdle) {
            parts_.services.ErrorBox("Cannot close window while playing or recording.", "");
            event->ignore();
            return;
        }
        if (valid_ && take_->IsModified() && !take_->Store().DirectEdit()) {
            switch (parts_.services.Ask(title_.toStdString() + " has changed, save?", true)) {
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
        else if (take_->Activity() != kActivityIdle) parts_.services.RequestHalt(take_->TakeNumber());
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
