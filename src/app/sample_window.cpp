#include "sample_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QTimer>

#include "bevels.h"
#include "core/app_context.h"
#include "core/sample.h"
#include "core/settings.h"
#include "core/undo_store.h"

namespace {

constexpr int kStatusRowTop = 4;
constexpr int kStatusRowHeight = 17;

}  // namespace

TSampleWindow::TSampleWindow(const TPcmFormat& format, const std::filesystem::path& file, const QString& title,
                             int16_t takeNumber, const std::filesystem::path& temporaryDir,
                             TStatusLine* loadStatus)
    : title_(title), fileName_(file), info_(this) {
    setWindowTitle(title);
    setMinimumSize(300, 200);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(QRgb(kLightGrey)));
    setPalette(palette);

    const TSettings& settings = Settings();
    if (file.empty()) {
        take_ = std::make_unique<TSample>(&format, takeNumber, temporaryDir, false, settings.directEdit != 0);
    } else {
        take_ = std::make_unique<TSample>(nullptr, takeNumber, temporaryDir, settings.directEdit != 0, false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        valid_ = take_->Load(file, loadStatus);
        QApplication::restoreOverrideCursor();
        take_->Mark().Clear();
        take_->Mark().Push(0, take_->Length());
        take_->Mark().ClampTo(take_->Length());
    }
    take_->SetChannelSelection(3);
    undo_ = std::make_unique<TUndoStore>(temporaryDir, takeNumber, *take_, &info_, settings.undo != 0);
    ShowFormat();
    Context().SetSampleWindow(take_.get(), undo_.get());
}

TSampleWindow::~TSampleWindow() {
    int16_t& open = Context().OpenTakeWindows();
    if (open > 0 && --open == 0) Context().SetNoWindow();
    else if (Context().ActiveTake() == take_.get()) Context().SetNoWindow();
}

void TSampleWindow::ShowFormat() { info_.SetText(take_->Format().Describe()); }

void TSampleWindow::ApplyUndoSetting(bool enabled) { undo_->SetEnabled(enabled); }

void TSampleWindow::Activated() { Context().SetSampleWindow(take_.get(), undo_.get()); }

bool TSampleWindow::HandleCommand(uint16_t) { return false; }

void TSampleWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A take whose file could not be loaded closes at its first showing.
    if (!valid_) QTimer::singleShot(0, this, [this] { close(); });
}

void TSampleWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    info_.Paint(painter, 7, kStatusRowTop, width() - 7, kStatusRowTop + kStatusRowHeight);
    painter.setPen(Qt::black);
    painter.setFont(TQtStatusLine::MakeFont());
    const QString length = QString::fromStdString(take_->FormatSmpte(take_->Length(), Settings().framesPerSecond));
    painter.drawText(rect().adjusted(7, kStatusRowTop + kStatusRowHeight + 8, -7, -7),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     take_->IsEmpty() ? QStringLiteral("%1: empty take").arg(title_)
                                      : QStringLiteral("%1: %2").arg(title_, length));
}

void TSampleWindow::closeEvent(QCloseEvent* event) {
    // Asked whether it may close: the settings are written first.
    SaveSettings();
    event->accept();
}
