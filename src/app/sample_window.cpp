#include "sample_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include "widgets/bevels.h"
#include "core/app_context.h"
#include "core/sample.h"
#include "view/settings.h"
#include "core/undo_store.h"
#include "sound_file_dialogs.h"
#include "widgets/key_scroll_bar.h"
#include "widgets/level_meter_view.h"
#include "widgets/toggle_button.h"
#include "widgets/tool_button.h"

namespace {

// The keys that move the mark or the view; none with Ctrl or Alt, which belong to the menus.
std::optional<TViewKey> ViewKey(const QKeyEvent& event) {
    // Shift passes this test; keyPressEvent hands it to the view separately, along with the key.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return std::nullopt;
    switch (event.key()) {
        case Qt::Key_Left: return TViewKey::Left;
        case Qt::Key_Right: return TViewKey::Right;
        case Qt::Key_PageUp: return TViewKey::PageUp;
        case Qt::Key_PageDown: return TViewKey::PageDown;
        case Qt::Key_Home: return TViewKey::Home;
        case Qt::Key_End: return TViewKey::End;
        default: return std::nullopt;
    }
}

int ScrollBarHeight(const QWidget& widget) { return widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// The full-screen client width: the columns of a take's display cache.
int ScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

}  // namespace

TSampleWindow::TSampleWindow(const TProgramParts& parts, const TPcmFormat& format, const std::filesystem::path& file,
                             const QString& title, int16_t takeNumber, const std::filesystem::path& temporaryDir,
                             TStatusLine* loadStatus)
    : parts_(parts),
      title_(title),
      fileName_(file),
      take_(file.empty() ? std::make_unique<TSample>(parts_.services, &format, takeNumber, temporaryDir, false,
                                                     parts_.settings.directEdit)
                         : std::make_unique<TSample>(parts_.services, nullptr, takeNumber, temporaryDir,
                                                     parts_.settings.directEdit != 0, false)),
      view_(*take_, parts_.settings.TimeFormat(), parts_.settings.timeRuler, ScreenWidth()),
      status_{TQtStatusLine(this), TQtStatusLine(this), TQtStatusLine(this), TQtStatusLine(this), TQtStatusLine(this)} {
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumSize(300, std::max(200, MinimumHeight()));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    if (!file.empty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        valid_ = LoadSoundFile(*take_, file, DesktopImportOptions(parts_.settings, this), loadStatus, source_);
        QApplication::restoreOverrideCursor();
        // Files other than plain WAVE ones say in the caption what they hold.
        captionTellsSource_ = valid_ && !source_.nativeWave;
        RefreshTitle();
    }
    take_->Transport().SetMeter(&meter_);
    CreateControls();
    status_[kMarkLabel].SetText("Markers");
    status_[kViewLabel].SetText("View");
    take_->SetClipboardFlag(TQtClipboard::HasWave());
    connect(&parts_.clipboardWatcher, &TClipboardWatcher::changed, this,
            [this](bool hasWave) { RefreshClipboardFlag(hasWave); });
    undo_ = std::make_unique<TUndoStore>(temporaryDir, takeNumber, *take_, &status_[kInfo], parts_.settings.undo);
    undo_->AttachView(&view_.View());
    ApplyUndoSettings(parts_.settings);
    Apply(view_.Setup());
}

// The analyzer is closed in the destructor's body, while the take and the view still exist; the
// members are destroyed only afterwards.
TSampleWindow::~TSampleWindow() { CloseAnalyzer(); }

void TSampleWindow::CreateControls() {
    for (const TToolSlot& slot : ToolbarSlots(take_->Format().channels)) {
        QAbstractButton* button;
        if (slot.toggle) {
            auto* toggle = new TToggleButton(this, int(slot.id), slot.x, TToolSlot::kY, TToolSlot::kWidth,
                                             TToolSlot::kHeight);
            // Index 0 is Zoom, 1 the first channel and 2 the second. SyncToggles relies on this,
            // and finds null where the toolbar has no such button.
            toggles_[slot.id == TToolId::Zoom ? 0 : slot.id == TToolId::FirstChannel ? 1 : 2] = toggle;
            button = toggle;
        } else {
            button = new TToolButton(this, int(slot.id), slot.x, TToolSlot::kY, TToolSlot::kWidth, TToolSlot::kHeight);
        }
        button->setAccessibleName(QString::fromLatin1(ToolName(slot.id)));
        button->setAccessibleDescription(QString::fromLatin1(ToolDescription(slot.id)));
        // The id is captured by value because slot refers to an element of a list that is gone
        // when the button is clicked.
        connect(button, &QAbstractButton::clicked, this, [this, id = slot.id] { ToolbarClicked(id); });
        buttons_.push_back(button);
    }
    scrollBar_ = new TKeyScrollBar(this);
    scrollBar_->setObjectName(QStringLiteral("400"));
    scrollBar_->setAccessibleName(QStringLiteral("View position"));
    scrollBar_->setAccessibleDescription(QStringLiteral("Moves the view through the take"));
    scrollBar_->setSingleStep(1);
    scrollBar_->setPageStep(TSampleView::kPageSteps);
    connect(scrollBar_, &QScrollBar::valueChanged, this, &TSampleWindow::ScrollBarMoved);
    meterView_ = new TLevelMeterView(meter_, this);
    meterView_->hide();
    connect(meterView_, &TLevelMeterView::clipReset, this, &TSampleWindow::UpdateMeters);
    SyncToggles();
}

void TSampleWindow::ApplyUndoSettings(const TSettings& settings) {
    undo_->SetEnabled(settings.undo);
    // Shifting by 20 turns megabytes into bytes: 100 becomes 104857600. The value is widened
    // first, because 4096 MB is already 2^32 and would not fit in 32 bits.
    undo_->SetLimits(settings.undoLevels, uint64_t(settings.undoDiskMB) << 20);
}

TMenuInputs TSampleWindow::MenuInputs() const {
    return SampleMenuInputs(*take_, undo_.get(), take_->HasPlaylistWindow());
}

void TSampleWindow::Activated() { RefreshClipboardFlag(TQtClipboard::HasWave()); }

bool TSampleWindow::HasUnsavedChanges() const { return take_->IsModified() && !take_->Store().DirectEdit(); }

QString TSampleWindow::Caption(bool withChanges) const {
    const std::string name = title_.toStdString() + (withChanges && HasUnsavedChanges() ? "*" : "");
    return QString::fromStdString(captionTellsSource_ ? source_.Caption(name) : name);
}

void TSampleWindow::RefreshTitle() {
    const QString caption = Caption(true);
    if (windowTitle() != caption) setWindowTitle(caption);
}

bool TSampleWindow::AskHalt() {
    if (!view_.EscapeAsksHalt()) return false;
    if (parts_.services.Ask("Halt all active tasks processing this take ?", false) == TAnswer::Yes) Apply(view_.Halt());
    return true;
}

int TSampleWindow::MinimumHeight() const { return view_.MinimumClientHeight(ScrollBarHeight(*this)); }

void TSampleWindow::RefreshClipboardFlag(bool hasWave) {
    take_->SetClipboardFlag(hasWave);
    parts_.services.TakeStateChanged();
}

// ---- Bringing the window up to date ----

void TSampleWindow::Apply(const TViewUpdate& u) {
    if (u.eraseAll) {
        Layout();
        MarkLayerDirty(0, width());
        update();
    }
    const int bottom = view_.WaveformBottom();
    if (u.redrawAll) {
        MarkLayerDirty(0, view_.WaveWidth() + 20);
        update(0, 0, view_.WaveWidth() + 20, bottom);
    }
    if (u.stretch) {
        // A stretch outside the view (x −1) starts at the waveform's edge.
        const int left = u.stretchLeft < 0 ? 0 : u.stretchLeft;
        const int right = u.stretchRight < 0 ? view_.WaveWidth() + 20 : u.stretchRight + 1;
        MarkLayerDirty(left, right);
        update(left, 0, right - left, bottom);
    }
    if (u.redrawAll || u.stretch || u.eraseAll) {
        if (view_.Display().computing) repaintDuringComputation_ = true;
    }
    if (u.scrollBar) SyncScrollBar();
    if (u.statusTexts) ShowStatusTexts();
    if (u.overlay) update(0, 0, width(), bottom);
    RefreshTitle();
    if (u.toggles) SyncToggles();
}

void TSampleWindow::SyncToggles() {
    if (toggles_[0]) toggles_[0]->SetState(view_.ZoomDown() ? TToggleButton::Down : TToggleButton::Up);
    // Channel c has its button at index c + 1, after Zoom.
    for (int c = 0; c < 2; ++c)
        if (toggles_[c + 1])
            toggles_[c + 1]->SetState(view_.ChannelPressed(c) ? TToggleButton::Down : TToggleButton::Up);
}

// Copies the view's range and position to the scroll bar. Both setters can emit valueChanged, and
// the flag keeps ScrollBarMoved from sending that back to the view as if the user had scrolled.
// The range is set first because setValue clamps to it: with an old maximum of 100, a new position
// of 250 would end up at 100.
void TSampleWindow::SyncScrollBar() {
    settingScrollBar_ = true;
    scrollBar_->setRange(0, view_.ScrollRange());
    scrollBar_->setValue(view_.ScrollPosition());
    settingScrollBar_ = false;
}

void TSampleWindow::ScrollBarMoved(int position) {
    if (settingScrollBar_) return;
    Apply(view_.ScrollTo(position));
    // The model may keep the position (the view reached the take's end).
    if (scrollBar_->value() != view_.ScrollPosition()) SyncScrollBar();
}

void TSampleWindow::ShowClipReport(const std::string& text) {
    view_.SetClipReport(text);
    ShowStatusTexts();
    // The frame's status strip shows it too while this window is active.
    parts_.services.TakeStateChanged();
}

void TSampleWindow::ShowStatusTexts() {
    const TStatusTexts texts = view_.StatusTexts();
    status_[kMarkText].SetText(texts.mark);
    status_[kViewText].SetText(texts.view);
    // Without new info the line keeps its text, so a clip report set by ShowClipReport stays
    // readable.
    if (texts.hasInfo) status_[kInfo].SetText(texts.info);
    // Reads the texts back from the status lines and therefore comes after they are set.
    DescribeForAssistiveTechnology();
}

void TSampleWindow::DescribeForAssistiveTechnology() {
    // What the status row shows, for those who do not see it: mark, view, and
    // the format, the activity or the play position.
    const QString text = QStringLiteral("Markers %1, View %2, %3")
                             .arg(QString::fromStdString(status_[kMarkText].Text()),
                                  QString::fromStdString(status_[kViewText].Text()),
                                  QString::fromStdString(status_[kInfo].Text()));
    // Set only when the text differs, since Qt announces a new description to assistive
    // technology.
    if (accessibleDescription() != text) setAccessibleDescription(text);
}

void TSampleWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
    MarkLayerDirty(0, width());
    // A computation for the old size gives up; the next one covers the whole view.
    if (view_.Display().computing) repaintDuringComputation_ = true;
}

void TSampleWindow::Layout() {
    view_.SetTimeRuler(parts_.settings.timeRuler != 0);
    view_.SetTimeFormat(parts_.settings.TimeFormat());
    view_.SetClientSize(width(), height(), ScrollBarHeight(*this));
    const TRect bar = view_.ScrollBarRect();
    scrollBar_->setGeometry(bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
    const TRect meter = view_.MeterRect();
    meterView_->setGeometry(meter.left, meter.top, meter.right - meter.left, meter.bottom - meter.top);
    const QFontMetrics metrics(TQtStatusLine::MakeFont());
    const TStatusRow row = view_.StatusRow(metrics.horizontalAdvance(QStringLiteral("Markers")),
                                           metrics.horizontalAdvance(QString::fromStdString(view_.ZeroRangeText())));
    for (int line = kMarkLabel; line < kInfo; ++line) status_[line].SetSuspended(!row.allShown);
}

void TSampleWindow::ToolbarClicked(TToolId id) {
    // Counts as a running operation until the function returns, so a command that closes the
    // window cannot destroy it while this code still uses it.
    TOperation operation(*this);
    switch (id) {
        case TToolId::Record: RunCommand(TCommand::Record); return;
        case TToolId::Play: RunCommand(TCommand::Play); return;
        case TToolId::Stop: RunCommand(TCommand::Stop); return;
        case TToolId::Cut: RunCommand(TCommand::Cut); return;
        case TToolId::Copy: RunCommand(TCommand::Copy); return;
        case TToolId::Paste: RunCommand(TCommand::Paste); return;
        case TToolId::Zoom:
            // Zoom follows the state the button has now, whereas for the channel buttons the view
            // decides and SyncToggles sets them to match.
            Apply(view_.SetZoom(toggles_[0]->GetState() == TToggleButton::Down));
            SetZoomCheck();
            return;
        case TToolId::All: Apply(view_.AllButton()); return;
        case TToolId::Previous: Apply(view_.PreviousButton()); return;
        case TToolId::FirstChannel: Apply(view_.ClickChannelToggle(0)); return;
        case TToolId::SecondChannel: Apply(view_.ClickChannelToggle(1)); return;
    }
}

// ---- Mouse and keys ----

void TSampleWindow::mousePressEvent(QMouseEvent* event) {
    const int x = int(event->position().x()), y = int(event->position().y());
    if (event->button() == Qt::RightButton) {
        Apply(view_.PressRight(x));
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    setFocus();
    Apply(view_.PressLeft(x, y, WaveformPending()));
    // The grab keeps moves and the release coming when the pointer leaves the window.
    // mouseReleaseEvent has to undo both the grab and the hidden cursor.
    if (view_.Dragging()) {
        setCursor(Qt::BlankCursor);
        grabMouse();
    }
}

void TSampleWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!view_.Dragging()) return;
    // During a grab x can be negative or greater than the width.
    Apply(view_.MoveMouse(int(event->position().x())));
}

void TSampleWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button during a drag does not end it.
    if (event->button() != Qt::LeftButton || !view_.Dragging()) return;
    releaseMouse();
    unsetCursor();
    Apply(view_.ReleaseLeft(int(event->position().x()), event->modifiers() & Qt::ShiftModifier));
}

void TSampleWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
            RunCommand(view_.SpaceAction() == TSpaceAction::Play ? TCommand::Play : TCommand::Stop);
            return;
        case Qt::Key_Escape:
            // Nothing to halt: the frame may know a take that is busy.
            if (!AskHalt()) event->ignore();
            return;
        default: break;
    }
    const bool playing = take_->Transport().State() == kTransportPlaying;
    // During playback Home and End set the mark's start or end at the play position. They are
    // tested before ViewKey, which would take them as keys that move the view.
    if (playing && event->key() == Qt::Key_Home) return Apply(view_.MarkStartAt(take_->Transport().PlayPosition(true)));
    if (playing && event->key() == Qt::Key_End) return Apply(view_.MarkEndAt(take_->Transport().PlayPosition(true)));
    if (const std::optional<TViewKey> key = ViewKey(*event)) {
        // The focused scroll bar has moved the view with these already.
        if (!scrollBar_->hasFocus()) Apply(view_.PressKey(*key, event->modifiers() & Qt::ShiftModifier));
        return;
    }
    // Other keys go to QWidget, which ignores them so that they reach the parent.
    QWidget::keyPressEvent(event);
}

void TSampleWindow::wheelEvent(QWheelEvent* event) {
    // Accepted in every case, so that the parent does not scroll as well.
    event->accept();
    Apply(view_.Wheel(event->angleDelta().x(), event->angleDelta().y(), event->modifiers() & Qt::ControlModifier,
                      int(event->position().x())));
}

void TSampleWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The cached layer still holds pixels in the old colours, so a repaint alone would show them
    // again; all its columns have to be drawn anew.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        MarkLayerDirty(0, width());
        update();
    }
}

// The close waits for the event loop, so that Qt has finished showing the window before it goes
// away. With this as the timer's context, the call is dropped if the window is destroyed first.
void TSampleWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A take whose file could not be loaded closes at its first showing.
    if (!valid_) QTimer::singleShot(0, this, [this] { CloseWhenIdle(); });
}
