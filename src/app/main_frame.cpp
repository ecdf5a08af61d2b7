#include "main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QStatusTipEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <system_error>

#include "about_dialog.h"
#include "view/settings.h"
#include "core/file_transfer.h"
#include "view/undo_history.h"
#include "core/sample.h"
#include "core/take_recovery.h"
#include "recovery_dialog.h"
#include "start_page.h"
#include "core/undo_store.h"
#include "core/temp_dir.h"
#include "device_dialog.h"
#include "directories_dialog.h"
#include "format_dialog.h"
#include "widgets/frame_child.h"
#include "widgets/look.h"
#include "widgets/mdi_placement.h"
#include "widgets/screen_fit.h"
#include "help_window.h"
#include "preferences_dialog.h"
#include "widgets/qt_app_context.h"
#include "sample_window.h"
#include "sound_directory.h"
#include "sound_file_dialogs.h"
#include "spect_dialog.h"
#include "status_strip.h"

namespace fs = std::filesystem;

namespace {

const QString kProgramName = QStringLiteral("Tamsora");
// A first start takes this share of the screen's available width and height.
constexpr double kFirstStartShare = 0.8;

}  // namespace

TMainFrame::TMainFrame(TQtAppContext& context, const TProgramParts& parts) : context_(context), parts_(parts) {
    setObjectName(QStringLiteral("TAMSOFRAME"));
    setWindowTitle(QStringLiteral("Tamsora"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tamsora.svg")));
    LoadSettings(parts_.settings);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdi_ = new QMdiArea(client);
    mdi_->setObjectName(QStringLiteral("mdiClient"));
    mdi_->setAccessibleName(QStringLiteral("Windows"));
    mdi_->setAccessibleDescription(QStringLiteral("The open sample, analysis and playlist windows"));
    strip_ = new TStatusStrip(client);
    layout->addWidget(mdi_, 1);
    layout->addWidget(strip_);
    setCentralWidget(client);

    actions_ = BuildFullMenu(*menuBar());
    for (QAction* action : actions_.byCommand) {
        const TCommand command = TCommand(action->data().toUInt());
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    }
    for (QMenu* popup : actions_.popups) connect(popup, &QMenu::aboutToHide, this, [this] { ShowIdleText(); });
    windowMenu_ = actions_.popups[kChildMenuPosition];
    connect(windowMenu_, &QMenu::aboutToShow, this, &TMainFrame::FillWindowMenu);
    if (QMenu* history = Action(TCommand::History)->menu())
        connect(history, &QMenu::aboutToShow, this, [this, history] { FillHistoryMenu(history); });
    connect(mdi_, &QMdiArea::subWindowActivated, this, &TMainFrame::SubWindowActivated);
    recentMenu_ = new QMenu(QStringLiteral("&Recent Files"), this);
    recentMenu_->setObjectName(QStringLiteral("recentFiles"));
    actions_.popups.front()->insertMenu(Action(TCommand::Close), recentMenu_);
    connect(recentMenu_, &QMenu::aboutToShow, this, &TMainFrame::FillRecentMenu);
    connect(recentMenu_, &QMenu::aboutToHide, this, [this] { ShowIdleText(); });

    startPage_ = new TStartPage(
        {.open = [this] { RunCommand(TCommand::Open); },
         .newRecording = [this] { RunCommand(TCommand::New); },
         .startRecording = [this] { RunInNewTake(TCommand::Record); },
         .monitorInput = [this] { RunInNewTake(TCommand::MonitorInput); },
         .openRecent = [this](const std::string& file) { OpenRecentFile(file); }},
        mdi_->viewport());
    setAcceptDrops(true);
    ApplyWindowMode();
    PlaceOnScreen();
    context_.SetStateSink([this] { UpdateMenus(); });
    context_.SetPaintsHeld([this] {
        TSampleWindow* window = ActiveSampleWindow();
        return window && window->View().Display().computing;
    });
    ShowIdleText();
    UpdateMenus();
    qApp->installEventFilter(this);
}

// The filter and both callbacks point to this frame, so they are taken out before its members go.
// The context's frame pointer is cleared only while it names this frame; another one set in the
// meantime stays.
TMainFrame::~TMainFrame() {
    qApp->removeEventFilter(this);
    context_.SetStateSink(nullptr);
    context_.SetPaintsHeld(nullptr);
    if (context_.Frame() == this) context_.SetFrame(nullptr);
}

TQtStatusLine& TMainFrame::StatusLine() { return strip_->StatusLine(); }

void TMainFrame::ShowIdleText() { strip_->ShowIdleText(); }

QList<TSampleWindow*> TMainFrame::SampleWindows() const {
    QList<TSampleWindow*> windows;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (auto* window = qobject_cast<TSampleWindow*>(sub->widget())) windows.append(window);
    return windows;
}

// Null has two causes here: no active subwindow, or a widget that does not implement TFrameChild.
// The cast is a dynamic_cast because the interface is not a QObject class, which qobject_cast
// would need.
TFrameChild* TMainFrame::ActiveChild() const {
    QMdiSubWindow* active = mdi_->activeSubWindow();
    return active ? dynamic_cast<TFrameChild*>(active->widget()) : nullptr;
}

TSampleWindow* TMainFrame::ActiveSampleWindow() const {
    QMdiSubWindow* active = mdi_->activeSubWindow();
    return active ? qobject_cast<TSampleWindow*>(active->widget()) : nullptr;
}

void TMainFrame::UpdateMenus() {
    const TFrameChild* child = ActiveChild();
    ApplyMenuState(ComputeMenuState(child ? child->MenuInputs() : TMenuInputs{}));
    recentMenu_->setEnabled(!parts_.settings.recentFiles.empty());
    const bool empty = mdi_->subWindowList().isEmpty();
    if (empty) startPage_->ShowRecent(parts_.settings.recentFiles);
    startPage_->setVisible(empty);
    for (TSampleWindow* window : SampleWindows()) window->RefreshTitle();
    UpdateTitle();
    const TSampleWindow* window = ActiveSampleWindow();
    const std::string standing = window ? window->ClipReport() : std::string();
    if (standing != strip_->StandingText()) {
        strip_->SetStandingText(standing);
        ShowIdleText();
    }
}

QString TMainFrame::FrameTitle() const {
    const QMdiSubWindow* active = mdi_->activeSubWindow();
    if (!active || !active->widget()) return kProgramName;
    const TFrameChild* child = ActiveChild();
    const bool star = child && child->HasUnsavedChanges() && !child->TitleShowsChanges();
    const QString unsaved = star ? QStringLiteral("*") : QString();
    return active->widget()->windowTitle() + unsaved + QStringLiteral(" \u2014 ") + kProgramName;
}

void TMainFrame::UpdateTitle() {
    // The constructor sets a window title before the MDI area exists, and that already sends a
    // title event which leads here.
    if (!mdi_) return;
    const QString title = FrameTitle();
    // Setting the title sends another WindowTitleChange event, and event() answers it by calling
    // this method again. The comparison ends that round as soon as the title is right.
    if (windowTitle() != title) setWindowTitle(title);
}

void TMainFrame::PlaceOnScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const std::optional<TWindowPlace>& place = parts_.settings.framePlace;
    if (place) {
        // The saved place may come from a larger or since removed screen, so it is fitted into the
        // area available now.
        setGeometry(FitInto(QRect(place->left, place->top, place->width, place->height), available));
        return;
    }
    // On an available area of 1920 by 1040 at the origin this gives 1536 by 832, and centring puts
    // the top left corner at 192, 104.
    const QSize size(int(available.width() * kFirstStartShare), int(available.height() * kFirstStartShare));
    QRect first(QPoint(0, 0), size);
    first.moveCenter(available.center());
    setGeometry(first);
}

void TMainFrame::ShowAtPlace() {
    if (parts_.settings.framePlace && parts_.settings.framePlace->maximized) showMaximized();
    else show();
}

void TMainFrame::ApplyWindowMode() {
    const bool tabs = parts_.settings.tabbedWindows;
    mdi_->setViewMode(tabs ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    mdi_->setDocumentMode(tabs);
    mdi_->setTabsClosable(tabs);
    mdi_->setTabsMovable(tabs);
}

void TMainFrame::ApplyMenuState(const TMenuState& state) {
    // The enabled flags run parallel to kMenuTable: entry i of one belongs to entry i of the
    // other, so both must keep the same order and length. Table entries without an action in this
    // menu bar are passed over.
    for (size_t i = 0; i < kMenuTable.size(); ++i)
        if (QAction* action = Action(kMenuTable[i].command)) action->setEnabled(state.enabled[i]);
    // Without an undo item the two texts stay as they were last set.
    if (state.hasUndoItem) {
        if (QAction* undo = Action(TCommand::Undo)) undo->setText(QString::fromStdString(state.undoText));
        if (QAction* redo = Action(TCommand::Redo)) redo->setText(QString::fromStdString(state.redoText));
    }
}

void TMainFrame::RunCommand(TCommand command) {
    switch (command) {
        case TCommand::New: NewFile(); return;
        case TCommand::Open: OpenFileCommand(); return;
        case TCommand::Exit: close(); return;
        case TCommand::About: TAboutDialog(this).exec(); return;
        case TCommand::DeviceSettings: TDeviceDialog(parts_.settings, parts_.devices, this).exec(); return;
        case TCommand::Preferences: RunPreferences(); return;
        case TCommand::Directories:
            TDirectoriesDialog(parts_.settings, this).exec();
            SaveSettings(parts_.settings);
            return;
        case TCommand::SpectrogramOptions: TSpectDialog(parts_.settings, this).exec(); return;
        case TCommand::HelpIndex: ShowHelp(QStringLiteral("index.html")); return;
        case TCommand::HelpOnHelp: ShowHelp(QStringLiteral("contents.html")); return;
        case TCommand::Close:
            if (QMdiSubWindow* active = mdi_->activeSubWindow()) active->close();
            return;
        case TCommand::Tile: mdi_->tileSubWindows(); return;
        case TCommand::Cascade: mdi_->cascadeSubWindows(); return;
        case TCommand::CloseAll: mdi_->closeAllSubWindows(); return;
        default:
            if (TFrameChild* child = ActiveChild()) child->HandleCommand(command);
    }
}

TPcmFormat TMainFrame::NewTakeFormat() const {
    const TSettings& settings = parts_.settings;
    return TPcmFormat::Make(settings.samplingRate, uint16_t(settings.resolution), uint16_t(settings.stereo ? 2 : 1));
}

QString TMainFrame::NextTakeTitle() { return QStringLiteral("TAKE%1").arg(++takeCounter_); }

bool TMainFrame::NewFile() {
    const QString title = NextTakeTitle();
    StatusLine().SetText("Specify the desired sampling quality");
    TSettings& settings = parts_.settings;
    TPcmFormat format = NewTakeFormat();
    TFormatDialog dialog(context_, TFormatDialog::kNewTemplate, format, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) {
        settings.samplingRate = format.samplesPerSec;
        settings.resolution = int16_t(format.bitsPerSample);
        settings.stereo = format.channels == 2;
        CreateSampleWindow(format, {}, title);
    }
    ShowIdleText();
    return accepted;
}

void TMainFrame::RunInNewTake(TCommand command) {
    if (TSampleWindow* window = CreateSampleWindow(NewTakeFormat(), {}, NextTakeTitle())) window->HandleCommand(command);
}

void TMainFrame::OpenFileCommand() {
    StatusLine().SetText("Specify the file to load");
    // Several files at once: Ctrl+click or Shift+click, or names typed in quotes.
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("Open"),
                                                            SoundDialogStart(context_, parts_.settings), OpenFileFilters());
    for (const QString& file : files) OpenFile(file.toStdString());
    if (files.isEmpty()) ShowIdleText();
}

bool TMainFrame::OpenFile(const fs::path& path) {
    for (const TSampleWindow* window : SampleWindows()) {
        if (!window->FileName().empty() && SameFile(window->FileName(), path)) {
            context_.ErrorBox("A window containing same file is already open.", "");
            return false;
        }
    }
    const std::string title = path.filename().string();
    std::error_code error;
    if (!fs::exists(path, error)) {
        ShowIdleText();
        context_.ErrorBox(title, " does not exist.");
        return false;
    }
    const TSampleWindow* window = CreateSampleWindow(TPcmFormat{}, path, QString::fromStdString(title));
    if (window && window->Valid()) RememberFile(path);
    ShowOpenedText(window);
    return window != nullptr;
}

void TMainFrame::ShowOpenedText(const TSampleWindow* window) {
    // This must run after CreateSampleWindow, which resets the status line to the idle text and
    // would wipe out the caption.
    if (window && window->Valid() && !window->Source().nativeWave)
        StatusLine().SetText(window->Source().Caption(window->FileName().filename().string()));
    else
        ShowIdleText();
}

bool TMainFrame::OpenRecentFile(const fs::path& path) {
    std::error_code error;
    // Existence is tested before OpenFile, which shows the message for a missing file. Only a
    // missing file leaves the list; one that exists but is refused, for example because it is
    // already open, keeps its entry.
    const bool gone = !fs::exists(path, error);
    const bool opened = OpenFile(path);
    if (gone) {
        DropRecentFile(parts_.settings, path);
        SaveSettings(parts_.settings);
        UpdateMenus();
    }
    return opened;
}

void TMainFrame::RememberFile(const fs::path& path) {
    AddRecentFile(parts_.settings, path);
    SaveSettings(parts_.settings);
    UpdateMenus();
}

void TMainFrame::FillRecentMenu() {
    recentMenu_->clear();
    const std::vector<std::string> files = parts_.settings.recentFiles;
    for (size_t i = 0; i < files.size(); ++i) {
        // The path is copied into the handler because opening the file changes the recent list,
        // and an index or reference into it could then mean another file. The first entry for
        // a.wav reads "&1 a.wav", so the key 1 picks it.
        const fs::path path = files[i];
        QAction* action = recentMenu_->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString(path.filename().string())));
        action->setStatusTip(QString::fromStdString(path.string()));
        action->setData(QString::fromStdString(path.string()));
        connect(action, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
    }
}

void TMainFrame::OpenCommandLineFile(const QString& file) {
    if (file.isEmpty()) return;
    const fs::path path = file.toStdString();
    std::error_code error;
    if (!fs::exists(path, error)) {
        context_.ErrorBox("Cannot open the file specified in the command line.", "");
        return;
    }
    const TSampleWindow* window = CreateSampleWindow(TPcmFormat{}, path, QString::fromStdString(path.filename().string()));
    if (window && window->Valid()) RememberFile(path);
    ShowOpenedText(window);
}

void TMainFrame::OfferRecoveredTakes() {
    const fs::path directory = PrivateTempDir(parts_.settings.temporaryDir, context_);
    if (directory.empty()) return;
    std::vector<TOrphanTake> offered;
    std::vector<TRecoveryRow> rows;
    for (TOrphanTake& orphan : FindOrphanTakes(directory)) {
        if (!orphan.HoldsUnsavedChanges()) {
            DiscardOrphanTake(orphan);
            continue;
        }
        const QDateTime changed = QFileInfo(QString::fromStdString(orphan.path.string())).lastModified();
        rows.push_back(RecoveryRow(orphan, parts_.settings.TimeFormat(), std::time_t(changed.toSecsSinceEpoch())));
        offered.push_back(std::move(orphan));
    }
    if (offered.empty()) return;
    TRecoveryDialog dialog(rows, this);
    dialog.exec();
    const std::vector<bool> checked = dialog.Checked();
    std::vector<const TOrphanTake*> chosen;
    for (size_t i = 0; i < offered.size(); ++i)
        if (checked[i]) chosen.push_back(&offered[i]);
    if (dialog.Choice() == TRecoveryDialog::kLater || chosen.empty()) return;
    if (dialog.Choice() == TRecoveryDialog::kRecover) {
        for (const TOrphanTake* orphan : chosen) RecoverOrphanTake(*orphan);
        return;
    }
    const std::string question = chosen.size() == 1
                                     ? "Delete " + chosen[0]->Label() + "? It cannot be recovered afterwards."
                                     : "Delete the " + std::to_string(chosen.size()) +
                                           " checked takes? They cannot be recovered afterwards.";
    if (context_.Ask(question, false) != TAnswer::Yes) return;
    for (const TOrphanTake* orphan : chosen) DiscardOrphanTake(*orphan);
}

void TMainFrame::RecoverOrphanTake(const TOrphanTake& orphan) {
    const std::string& operation = orphan.InterruptedOperation();
    const bool before = orphan.UndoBeforeInterruption() &&
                        context_.Ask(orphan.Name() + ": open it as it was before " + operation + "? No opens it as " +
                                         operation + " left it.",
                                     false) == TAnswer::Yes;
    if (!RepairOrphanTake(context_, orphan)) return;
    // The recovered sound goes into a take of its own; the leftover files then go.
    const bool directEdit = parts_.settings.directEdit;
    parts_.settings.directEdit = false;
    // A take that never had a file is named like a new one.
    const bool untitled = !orphan.hasState || orphan.state.source.empty();
    const QString name = untitled ? NextTakeTitle() : QString::fromStdString(orphan.Name());
    TSampleWindow* window = CreateSampleWindow(TPcmFormat{}, orphan.path, name + QStringLiteral(" (recovered)"));
    parts_.settings.directEdit = directEdit;
    if (!window || !window->Valid()) return;
    window->Take().SetTags(orphan.state.tags);
    const bool restored = before && RestoreStateBeforeInterruption(window->Take(), orphan, &window->InfoLine());
    if (restored) window->Apply(window->View().Setup());
    // The take keeps its history when the records lead back from what it now holds.
    if (restored == before) {
        TRecoveredHistory history = RecoveredHistory(orphan, before);
        window->UndoStore().Adopt(std::move(history.undo), std::move(history.redo));
    }
    window->Take().SetModified(true);
    window->ForgetFileName();
    DiscardOrphanTake(orphan);
    UpdateMenus();
}

void TMainFrame::SettleTakesAtExit() {
    for (TSampleWindow* window : SampleWindows()) SettleTakeAtExit(window->Take(), window->UndoStore());
}

TSampleWindow* TMainFrame::WindowToHalt(QObject* receiver) const {
    // Null counts as not busy, so the casts and lookups below can pass their results straight in.
    const auto busy = [](TSampleWindow* window) { return window && window->View().EscapeAsksHalt(); };
    // The key usually arrives at a widget deep inside a window, so the search climbs the parents
    // until it meets a busy sample window.
    for (QObject* o = receiver; o; o = o->parent())
        if (auto* window = qobject_cast<TSampleWindow*>(o); busy(window)) return window;
    if (TSampleWindow* active = ActiveSampleWindow(); busy(active)) return active;
    for (TSampleWindow* window : SampleWindows())
        if (busy(window)) return window;
    return nullptr;
}

bool TMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
    TSampleWindow* window = WindowToHalt(watched);
    if (!window) return QMainWindow::eventFilter(watched, event);
    if (context_.Ask("Halt all active tasks processing this take ?", false) == TAnswer::Yes &&
        window->View().EscapeAsksHalt())
        window->Apply(window->View().Halt());
    return true;
}

void TMainFrame::OpenHandedOverFile(const QString& file) {
    // A minimized window would stay hidden in the task bar if it were only raised. An empty name,
    // from a second start without a file, just brings the frame to the front.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    if (!file.isEmpty()) OpenFile(file.toStdString());
}

TSampleWindow* TMainFrame::CreateSampleWindow(const TPcmFormat& format, const fs::path& file,
                                              const QString& title) {
    const fs::path directory = PrivateTempDir(parts_.settings.temporaryDir, context_);
    if (directory.empty()) return nullptr;
    const int16_t number = context_.TakeNumbers().Claim(directory);
    if (number == 0) return nullptr;
    auto* window = new TSampleWindow(parts_, format, file, title, number, directory, &StatusLine());
    // The load's progress texts end here, whoever opened the take.
    ShowIdleText();
    QMdiSubWindow* sub = mdi_->addSubWindow(window);
    sub->setWindowIcon(QIcon(QStringLiteral(":/icons/sample_window.svg")));
    // The whole work area (a tab of its own when the frame shows tabs).
    PlaceNewChild(*mdi_, *sub, mdi_->viewport()->size());
    sub->show();
    mdi_->setActiveSubWindow(sub);
    return window;
}

void TMainFrame::RunPreferences() {
    TSettings& settings = parts_.settings;
    const bool timeRuler = settings.timeRuler, undo = settings.undo;
    const uint16_t undoLevels = settings.undoLevels, undoDiskMB = settings.undoDiskMB;
    const bool classicLook = settings.classicLook, tabbedWindows = settings.tabbedWindows;
    const TTimeFormat times = settings.TimeFormat();
    if (TPreferencesDialog(settings, this).exec() == QDialog::Accepted) {
        SaveSettings(parts_.settings);
        if (settings.classicLook != classicLook) ApplyLook(settings.classicLook);
        if (settings.tabbedWindows != tabbedWindows) ApplyWindowMode();
        const bool undoChanged =
            settings.undo != undo || settings.undoLevels != undoLevels || settings.undoDiskMB != undoDiskMB;
        if (settings.timeRuler != timeRuler || settings.TimeFormat() != times || undoChanged) {
            for (QMdiSubWindow* sub : mdi_->subWindowList()) {
                if (auto* window = qobject_cast<TSampleWindow*>(sub->widget()))
                    window->ApplyUndoSettings(settings);
                sub->widget()->update();
            }
        }
    }
    UpdateMenus();
}

void TMainFrame::ShowHelp(const QString& page) {
    // The guarded pointer turns null if the help window is destroyed, and the next request then
    // builds a new one. Otherwise the same window is used for each page.
    if (!help_) help_ = new THelpWindow(this);
    help_->ShowPage(page);
}

void TMainFrame::FillWindowMenu() {
    // Only the entries added last time are deleted, which also takes them out of the menu; its
    // fixed commands stay. Since this runs each time the menu is about to open, the captured
    // subwindow pointers match the windows open at that moment.
    qDeleteAll(childActions_);
    childActions_.clear();
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (windows.isEmpty()) return;
    childActions_.append(windowMenu_->addSeparator());
    auto* group = new QActionGroup(windowMenu_);
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* sub = windows[i];
        QAction* action = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(sub->windowTitle()));
        action->setCheckable(true);
        action->setChecked(sub == mdi_->activeSubWindow());
        // The group is exclusive, so just one window carries the check mark.
        action->setActionGroup(group);
        connect(action, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
        childActions_.append(action);
    }
}

void TMainFrame::FillHistoryMenu(QMenu* menu) {
    menu->clear();
    TSampleWindow* window = ActiveSampleWindow();
    if (!window) return;
    bool redoListed = false;
    for (const THistoryItem& item : HistoryItems(window->UndoStore())) {
        // The separator goes in once, at the change from undo to redo. Two undo and two redo items
        // give one line before the third item; with redo items alone the menu is still empty at
        // the first one, and no line is added.
        if (item.redo && !redoListed && !menu->isEmpty()) menu->addSeparator();
        redoListed = redoListed || item.redo;
        QAction* action = menu->addAction(QString::fromStdString(item.text));
        connect(action, &QAction::triggered, this, [this, item] {
            // The active window is looked up again at the click, because a captured pointer could
            // outlive its window.
            if (TSampleWindow* active = ActiveSampleWindow()) active->StepHistory(item.redo, item.steps);
        });
    }
}

void TMainFrame::SubWindowActivated(QMdiSubWindow* window) {
    // The child is told first, so that the menu state computed next already reflects its
    // activation. Qt also sends a null window, when no subwindow is active any more.
    if (TFrameChild* child = window ? dynamic_cast<TFrameChild*>(window->widget()) : nullptr) child->Activated();
    UpdateMenus();
}

bool TMainFrame::event(QEvent* event) {
    // A maximized MDI child writes its title into the frame's; the frame keeps its own.
    if (event->type() == QEvent::WindowTitleChange) {
        // The base class handles the event first; the frame's own title is put back afterwards.
        const bool handled = QMainWindow::event(event);
        UpdateTitle();
        return handled;
    }
    // Help texts of the selected menu item; items without one show the idle text.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (tip.isEmpty()) ShowIdleText();
        else StatusLine().SetText(tip.toStdString());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainFrame::closeEvent(QCloseEvent* event) {
    // A child may refuse to close, for instance when the user cancels a question about unsaved
    // changes. Any window left over then stops the whole exit, before the help window is closed or
    // the settings are written.
    mdi_->closeAllSubWindows();
    if (!mdi_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    if (help_) help_->close();
    // For a maximized frame the size it had before is saved along with the flag. A frame of 1000
    // by 700 that was then maximized keeps those numbers, so leaving the maximized state after the
    // next start has a sensible size to return to.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    parts_.settings.framePlace = TWindowPlace{normal.x(), normal.y(), normal.width(), normal.height(), isMaximized()};
    SaveSettings(parts_.settings);
    event->accept();
}

void TMainFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // The active window's take first, else the first take that is busy.
    QList<TSampleWindow*> windows = SampleWindows();
    if (TSampleWindow* active = ActiveSampleWindow()) windows.prepend(active);
    for (TSampleWindow* window : windows) {
        // The first window that takes up the question ends the search, so one key press does not
        // bring a row of questions.
        if (window->AskHalt()) return;
    }
}

void TMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // One local file among the dragged items is enough to accept the drag; OpenDroppedFiles later
    // skips the items that are not local.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void TMainFrame::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    OpenDroppedFiles(*event->mimeData());
}

void TMainFrame::OpenDroppedFiles(const QMimeData& data) {
    // Each file goes through OpenFile by itself, so a missing or already open one gives its
    // message and the rest still open.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) OpenFile(url.toLocalFile().toStdString());
}
