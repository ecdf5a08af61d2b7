#include "main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <system_error>

#include "about_dialog.h"
#include "view/settings.h"
#include "core/take_recovery.h"
#include "core/temp_dir.h"
#include "device_dialog.h"
#include "directories_dialog.h"
#include "format_dialog.h"
#include "widgets/frame_child.h"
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

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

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
    connect(mdi_, &QMdiArea::subWindowActivated, this, &TMainFrame::SubWindowActivated);

    setAcceptDrops(true);
    resize(800, 600);
    context_.SetStateSink([this] { UpdateMenus(); });
    context_.SetPaintsHeld([this] {
        TSampleWindow* window = ActiveSampleWindow();
        return window && window->View().Display().computing;
    });
    ShowIdleText();
    UpdateMenus();
}

TMainFrame::~TMainFrame() {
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
}

void TMainFrame::ApplyMenuState(const TMenuState& state) {
    for (size_t i = 0; i < kMenuTable.size(); ++i)
        if (QAction* action = Action(kMenuTable[i].command)) action->setEnabled(state.enabled[i]);
    if (state.hasUndoItem)
        if (QAction* undo = Action(TCommand::Undo)) undo->setText(QString::fromStdString(state.undoText));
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
        case TCommand::HelpOnHelp: ShowHelp(QStringLiteral("using_help.html")); return;
        case TCommand::ArrangeIcons: ArrangeIcons(); return;
        case TCommand::Tile: mdi_->tileSubWindows(); return;
        case TCommand::Cascade: mdi_->cascadeSubWindows(); return;
        case TCommand::CloseAll: mdi_->closeAllSubWindows(); return;
        default:
            if (TFrameChild* child = ActiveChild()) child->HandleCommand(command);
    }
}

bool TMainFrame::NewFile() {
    ++takeCounter_;
    const QString title = QStringLiteral("TAKE%1").arg(takeCounter_);
    StatusLine().SetText("Specify the desired sampling quality");
    TSettings& settings = parts_.settings;
    TPcmFormat format = TPcmFormat::Make(settings.samplingRate, uint16_t(settings.resolution),
                                         uint16_t(settings.stereo ? 2 : 1));
    TFormatDialog dialog(TFormatDialog::kNewTemplate, format, this);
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

void TMainFrame::OpenFileCommand() {
    StatusLine().SetText("Specify the file to load");
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), SoundDialogStart(parts_.settings),
                                                      OpenFileFilters());
    if (!file.isEmpty()) OpenFile(file.toStdString());
    ShowIdleText();
}

bool TMainFrame::OpenFile(const fs::path& path) {
    for (const TSampleWindow* window : SampleWindows()) {
        if (!window->FileName().empty() && SameFile(window->FileName(), path)) {
            Context().ErrorBox("A window containing same file is already open.", "");
            return false;
        }
    }
    const std::string title = path.filename().string();
    std::error_code error;
    if (!fs::exists(path, error)) {
        ShowIdleText();
        Context().ErrorBox(title, " does not exist.");
        return false;
    }
    const TSampleWindow* window = CreateSampleWindow(TPcmFormat{}, path, QString::fromStdString(title));
    ShowOpenedText(window);
    return window != nullptr;
}

void TMainFrame::ShowOpenedText(const TSampleWindow* window) {
    if (window && window->Valid() && !window->Source().nativeWave)
        StatusLine().SetText(window->Source().Caption(window->FileName().filename().string()));
    else
        ShowIdleText();
}

void TMainFrame::OpenCommandLineFile(const QString& file) {
    if (file.isEmpty()) return;
    const fs::path path = file.toStdString();
    std::error_code error;
    if (fs::exists(path, error))
        ShowOpenedText(CreateSampleWindow(TPcmFormat{}, path, QString::fromStdString(path.filename().string())));
    else Context().ErrorBox("Cannot open the file specified in the command line.", "");
}

void TMainFrame::OfferRecoveredTakes() {
    const fs::path directory = PrivateTempDir(parts_.settings.temporaryDir);
    if (directory.empty()) return;
    for (const TOrphanTake& orphan : FindOrphanTakes(directory)) {
        const std::string what = orphan.path.filename().string() + " (" + orphan.format.Describe() + ", " +
                                 TSample::FormatSmpte(orphan.frames, orphan.format.samplesPerSec, parts_.settings.framesPerSecond) +
                                 ")";
        const bool reopen = Context().Ask("Tamsora stopped before this take was saved: " + what + ". Open it again?",
                                          false) == TAnswer::Yes;
        TSampleWindow* window = nullptr;
        if (reopen && RepairOrphanTake(orphan)) {
            // The recovered sound goes into a take of its own; the leftover file then goes.
            const bool directEdit = parts_.settings.directEdit;
            parts_.settings.directEdit = false;
            window = CreateSampleWindow(TPcmFormat{}, orphan.path,
                                        QString::fromStdString(orphan.path.stem().string() + " (recovered)"));
            parts_.settings.directEdit = directEdit;
        }
        if (window && window->Valid()) {
            window->Take().SetModified(true);
            window->ForgetFileName();
        }
        if (!reopen || (window && window->Valid())) DiscardOrphanTake(orphan);
    }
}

void TMainFrame::OpenHandedOverFile(const QString& file) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    if (!file.isEmpty()) OpenFile(file.toStdString());
}

TSampleWindow* TMainFrame::CreateSampleWindow(const TPcmFormat& format, const fs::path& file,
                                              const QString& title) {
    const fs::path directory = PrivateTempDir(parts_.settings.temporaryDir);
    if (directory.empty()) return nullptr;
    const int16_t number = ClaimTakeNumber(directory);
    if (number == 0) return nullptr;
    auto* window = new TSampleWindow(parts_, format, file, title, number, directory, &StatusLine());
    QMdiSubWindow* sub = mdi_->addSubWindow(window);
    sub->setWindowIcon(QIcon(QStringLiteral(":/icons/sample_window.svg")));
    sub->resize(440, 260);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    return window;
}

void TMainFrame::RunPreferences() {
    TSettings& settings = parts_.settings;
    const bool timeRuler = settings.timeRuler, undo = settings.undo;
    const int16_t fps = settings.framesPerSecond;
    if (TPreferencesDialog(settings, this).exec() == QDialog::Accepted) {
        SaveSettings(parts_.settings);
        if (settings.timeRuler != timeRuler || settings.framesPerSecond != fps || settings.undo != undo) {
            for (QMdiSubWindow* sub : mdi_->subWindowList()) {
                if (auto* window = qobject_cast<TSampleWindow*>(sub->widget()))
                    window->ApplyUndoSetting(settings.undo);
                sub->widget()->update();
            }
        }
    }
    UpdateMenus();
}

void TMainFrame::ShowHelp(const QString& page) {
    if (!help_) help_ = new THelpWindow(this);
    help_->ShowPage(page);
}

void TMainFrame::ArrangeIcons() {
    // Minimised children in a row along the bottom of the client, wrapping upwards.
    int x = 0, y = mdi_->viewport()->height();
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (!sub->isMinimized()) continue;
        const QSize size = sub->size();
        if (x > 0 && x + size.width() > mdi_->viewport()->width()) {
            x = 0;
            y -= size.height();
        }
        if (x == 0 && y == mdi_->viewport()->height()) y -= size.height();
        sub->move(x, y);
        x += size.width();
    }
}

void TMainFrame::FillWindowMenu() {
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
        action->setActionGroup(group);
        connect(action, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
        childActions_.append(action);
    }
}

void TMainFrame::SubWindowActivated(QMdiSubWindow* window) {
    if (TFrameChild* child = window ? dynamic_cast<TFrameChild*>(window->widget()) : nullptr) child->Activated();
    UpdateMenus();
}

bool TMainFrame::event(QEvent* event) {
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
    mdi_->closeAllSubWindows();
    if (!mdi_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    if (help_) help_->close();
    event->accept();
}

void TMainFrame::dragEnterEvent(QDragEnterEvent* event) {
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
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) OpenFile(url.toLocalFile().toStdString());
}
