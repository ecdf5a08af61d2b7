#include "qt_app_context.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace {

const QString kCaption = QStringLiteral("Tamsora");
// Key presses are looked at no more often than this while polling for Escape.
constexpr qint64 kEscapePollMs = 15;

}  // namespace

TQtAppContext::TQtAppContext(QCoreApplication& application) { application.installEventFilter(this); }

void TQtAppContext::ShowError(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, kCaption, QString::fromStdString(text), QMessageBox::Ok, frame_);
    box.exec();
}

TAnswer TQtAppContext::Ask(const std::string& question, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, kCaption, QString::fromStdString(question), buttons, frame_);
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
        case QMessageBox::Yes: return TAnswer::Yes;
        case QMessageBox::Cancel: return TAnswer::Cancel;
        // Any result other than Yes or Cancel counts as No.
        default: return TAnswer::No;
    }
}

void TQtAppContext::TakeStateChanged() {
    if (stateSink_) stateSink_();
}

bool TQtAppContext::PaintsHeld() const { return paintsHeld_ && paintsHeld_(); }

void TQtAppContext::DispatchOneEvent() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Delivers only posted repaint requests, to all receivers, so no input or timer handlers run as
// they can in DispatchOneEvent.
void TQtAppContext::DispatchPaints() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

bool TQtAppContext::TakeEscapeKey() {
    // The first call polls at once; calls within 15 ms of the last poll only read the flag. The
    // poll handles all pending events, so other handlers may run inside this call.
    if (!lastEscapePoll_.isValid() || lastEscapePoll_.elapsed() >= kEscapePollMs) {
        lastEscapePoll_.start();
        watchingEscape_ = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        watchingEscape_ = false;
    }
    // Reading clears the flag, so one press is reported once.
    const bool seen = escapeSeen_;
    escapeSeen_ = false;
    return seen;
}

bool TQtAppContext::eventFilter(QObject* watched, QEvent* event) {
    if (watchingEscape_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Taken out of the queue: the copy that polls for it stops.
        escapeSeen_ = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

