#include "playlist_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include <system_error>

#include "widgets/mdi_placement.h"
#include "core/app_context.h"
#include "core/sample.h"
#include "playlist/playlist_editing.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_render.h"
#include "playlist/playlist_text.h"
#include "playlist_button.h"
#include "playlist_dialogs.h"

namespace fs = std::filesystem;

namespace {

enum : uint16_t {
    kSaveButton = 400,
    kPlayButton = 401,
    kStopButton = 402,
    kNextButton = 403,
    kSegmentButton = 404,
    kPauseButton = 405,
    kKeyWaitButton = 406,
    kDeleteButton = 407,
};

constexpr std::array<int, 8> kButtonX = {7, 41, 75, 109, 163, 197, 231, 265};
constexpr int kButtonY = 3;
// The list lies below the buttons.
constexpr int kListTop = 27;

// Restores the arrow cursor when it goes out of scope.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TPlayListBox::TPlayListBox(TPlayListWindow& window) : QTreeWidget(&window), window_(window) {
    setObjectName(QStringLiteral("id100"));
    setAccessibleName(QStringLiteral("Playlist"));
    setAccessibleDescription(QStringLiteral("The elements of the playlist, one per line, and an empty last line"));
    setSortingEnabled(false);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(6);
    QStringList headings;
    for (const char* heading : kPlayListHeadings) headings << QString::fromLatin1(heading);
    setHeaderLabels(headings);
    header()->setStretchLastSection(true);
    for (int column = 0; column < 5; ++column) header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header()->setSectionsMovable(false);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { emit currentRowChanged(item ? indexOfTopLevelItem(item) : -1); });
}

int TPlayListBox::currentRow() const { return currentItem() ? indexOfTopLevelItem(currentItem()) : -1; }

void TPlayListBox::setCurrentRow(int row) { setCurrentItem(topLevelItem(row)); }

QString TPlayListBox::LineText(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return {};
    if (item->isFirstColumnSpanned()) return item->text(0);
    QStringList fields;
    for (int column = 0; column < columnCount(); ++column) fields << item->text(column);
    return fields.join(QStringLiteral("          "));
}

bool TPlayListBox::event(QEvent* event) {
    // The window's keys win over the menus' shortcuts while the list has the focus.
    if (event->type() == QEvent::ShortcutOverride && window_.WantsKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTreeWidget::event(event);
}

void TPlayListBox::keyPressEvent(QKeyEvent* event) {
    if (!window_.HandleKey(*event)) QTreeWidget::keyPressEvent(event);
}

void TPlayListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (!window_.IsPlaying()) window_.EditSelected();
}

TPlayListWindow::TPlayListWindow(TSample& take, const QString& title, TWaveDeviceServices& devices,
                                 int outputDevice, TPlayListEvents& events, const fs::path& playlist)
    : take_(take), devices_(devices), outputDevice_(outputDevice), events_(events), status_(this), poster_(*this) {
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumSize(300, 200);
    setAutoFillBackground(true);

    listBox_ = new TPlayListBox(*this);
    listBox_->setGeometry(10, 10, 20, 20);
    const std::array<void (TPlayListWindow::*)(), 8> actions = {
        &TPlayListWindow::Save,          &TPlayListWindow::Play,        &TPlayListWindow::Stop,
        &TPlayListWindow::Next,          &TPlayListWindow::InsertSegment, &TPlayListWindow::InsertPause,
        &TPlayListWindow::InsertKeyWait, &TPlayListWindow::DeleteSelected};
    const std::array<std::pair<const char*, const char*>, 8> texts = {{
        {"Save", "Save the playlist as a list or as a new audio file"},
        {"Play", "Play from the selected element"},
        {"Stop", "Stop playing the playlist"},
        {"Next", "Skip the element being played"},
        {"Insert segment", "Insert the marked section of the take before the selected line"},
        {"Insert pause", "Insert a pause of one second before the selected line"},
        {"Insert key wait", "Insert a wait for a key press before the selected line"},
        {"Delete", "Delete the selected element"},
    }};
    for (size_t b = 0; b < buttons_.size(); ++b) {
        buttons_[b] = new TPlayListButton(this, kSaveButton + int(b), kButtonX[b], kButtonY);
        buttons_[b]->setAccessibleName(QString::fromLatin1(texts[b].first));
        buttons_[b]->setAccessibleDescription(QString::fromLatin1(texts[b].second));
        connect(buttons_[b], &QAbstractButton::clicked, this, actions[b]);
    }

    take_.SetPlaylistWindow(true);
    if (!playlist.empty() && LoadPlayList(take_.Services(), list_, this, &take_, playlist)) {
        Rebuild();
        SelectLine(0);
    } else {
        Rebuild();
    }
}

TPlayListWindow::~TPlayListWindow() {
    take_.SetPlaylistWindow(false);
    take_.Services().TakeStateChanged();
}

TPlayListWindow* TPlayListWindow::Open(QMdiArea& area, TSample& take, const QString& sampleTitle,
                                       TWaveDeviceServices& devices, int outputDevice, TPlayListEvents& events,
                                       const fs::path& playlist) {
    auto* window =
        new TPlayListWindow(take, QStringLiteral("Playlist - ") + sampleTitle, devices, outputDevice, events, playlist);
    QMdiSubWindow* sub = area.addSubWindow(window);
    sub->setWindowIcon(QIcon(QStringLiteral(":/icons/sample_window.svg")));
    PlaceNewChild(area, *sub, QSize(window->ContentWidth(), 300));
    sub->show();
    area.setActiveSubWindow(sub);
    return window;
}

fs::path TPlayListWindow::ChoosePlayListFile(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Open Playlist"), QString(), QStringLiteral("*.PLF"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("PLF"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

TMenuInputs TPlayListWindow::MenuInputs() const {
    TMenuInputs in;
    in.kind = TWindowKind::Playlist;
    return in;
}

bool TPlayListWindow::HandleCommand(TCommand command) {
    switch (command) {
        case TCommand::Save: Save(); return true;
        case TCommand::Play: Play(); return true;
        case TCommand::Stop: Stop(); return true;
        default: return false;
    }
}

int TPlayListWindow::SelectedLine() const { return std::max(listBox_->currentRow(), 0); }

int TPlayListWindow::ContentWidth() const {
    // Every column as wide as its widest text, the comments' at least as its heading.
    int width = 0;
    for (int column = 0; column < listBox_->columnCount(); ++column)
        width += std::max(listBox_->ColumnContentWidth(column), listBox_->header()->sectionSizeHint(column));
    return width + 2 * listBox_->frameWidth() + 18 + listBox_->verticalScrollBar()->sizeHint().width();
}

void TPlayListWindow::SelectLine(int line) { listBox_->setCurrentRow(line); }

void TPlayListWindow::SetTimeFormat(TTimeFormat format) {
    timeFormat_ = format;
    QStringList headings;
    for (const std::string& heading : PlayListHeadings(format)) headings << QString::fromStdString(heading);
    listBox_->setHeaderLabels(headings);
    Rebuild();
}

void TPlayListWindow::Rebuild() {
    status_.SetText(ElementCountText(list_.Count()));
    const int remembered = SelectedLine();
    listBox_->clear();
    for (const std::vector<std::string>& fields : PlayListFields(list_, timeFormat_)) {
        auto* item = new QTreeWidgetItem(listBox_);
        for (size_t column = 0; column < fields.size(); ++column)
            item->setText(int(column), QString::fromStdString(fields[column]));
        // A pause or a key wait is one text across the columns.
        item->setFirstColumnSpanned(fields.size() == 1);
    }
    (new QTreeWidgetItem(listBox_))->setFirstColumnSpanned(true);
    SelectLine(LineAfterRebuild(remembered, list_.Count()));
}

void TPlayListWindow::Insert(std::unique_ptr<TPlayListElement> element) {
    if (playing_) return;
    const int line = InsertElement(list_, SelectedLine(), std::move(element));
    Rebuild();
    SelectLine(line);
    modified_ = true;
}

void TPlayListWindow::InsertSegment() {
    Insert(std::make_unique<TSegment>(this, &take_, take_.Mark().From(), take_.Mark().To()));
}

void TPlayListWindow::InsertPause() { Insert(std::make_unique<TPause>(this, 1000)); }

void TPlayListWindow::InsertKeyWait() { Insert(std::make_unique<TKeyWait>()); }

void TPlayListWindow::DeleteSelected() {
    if (playing_) return;
    const int line = DeleteElement(list_, SelectedLine());
    Rebuild();
    SelectLine(line);
    modified_ = true;
}

void TPlayListWindow::EditSelected() {
    const int line = SelectedLine();
    TPlayListElement* element = list_.ElementAt(line);
    if (!element) return;
    if (auto* segment = dynamic_cast<TSegment*>(element)) TSegmentDialog(*segment, this).exec();
    else if (auto* pause = dynamic_cast<TPause*>(element)) TPauseDialog(*pause, this).exec();
    modified_ = true;
    Rebuild();
}

bool TPlayListWindow::WantsKey(const QKeyEvent& event) const {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (event.key()) {
        case Qt::Key_Space: case Qt::Key_Delete: case Qt::Key_Insert: case Qt::Key_Return: case Qt::Key_Enter:
            return true;
        default: return false;
    }
}

bool TPlayListWindow::HandleKey(QKeyEvent& event) {
    if (playing_) {
        if (event.key() == Qt::Key_Space) Stop();
        return true;
    }
    switch (event.key()) {
        case Qt::Key_Space: Play(); break;
        case Qt::Key_Delete: DeleteSelected(); break;
        case Qt::Key_Insert: InsertSegment(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: EditSelected(); break;
        default: return false;
    }
    if (!listBox_->hasFocus()) listBox_->setFocus();
    return true;
}

void TPlayListWindow::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(*event)) QWidget::keyPressEvent(event);
}

fs::path TPlayListWindow::AskSaveFile(bool audio) {
    const QString extension = audio ? QStringLiteral("WAV") : QStringLiteral("PLF");
    QFileDialog dialog(this, QStringLiteral("Save As"), QString(), QStringLiteral("*.") + extension);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question is the program's own, below.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const fs::path path = dialog.selectedFiles().front().toStdString();
    std::error_code error;
    if (fs::exists(path, error) &&
        take_.Services().Ask(path.filename().string() + " already exists.  Overwrite?", false) != TAnswer::Yes)
        return {};
    return path;
}

void TPlayListWindow::Save() {
    if (playing_) return;
    const int choice = TSavePlDialog(this).exec();
    if (choice != TSavePlDialog::kAudio && choice != TSavePlDialog::kList) return;
    const bool audio = choice == TSavePlDialog::kAudio;
    const fs::path path = AskSaveFile(audio);
    if (path.empty()) return;
    if (audio) {
        status_.SetText("Saving playlist as audio");
        {
            TWaitCursor wait;
            Render(list_, take_, path);
        }
        status_.SetText(ElementCountText(list_.Count()));
    } else if (SavePlayList(take_.Services(), list_, path)) {
        modified_ = false;
    }
}

void TPlayListWindow::closeEvent(QCloseEvent* event) {
    if (playing_) {
        take_.Services().ErrorBox("Cannot close playlist window while during playback.", "");
        event->ignore();
        return;
    }
    if (modified_ && take_.Services().Ask("Save changes in playlist?", false) == TAnswer::Yes) Save();
    event->accept();
}

void TPlayListWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    listBox_->setGeometry(9, kListTop, width() - 18, height() - kListTop - 30);
}

void TPlayListWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    status_.Paint(painter, 7, height() - 24, width() - 7, height() - 7);
}
