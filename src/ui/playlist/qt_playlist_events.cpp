#include "qt_playlist_events.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "event_wait.h"

namespace {

// Takes the first key press out of the queue, whatever window it was meant for.
class TKeyCatcher : public QObject {
public:
    bool pressed = false;
    TEventWait* wait = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!pressed && event->type() == QEvent::KeyPress) {
            pressed = true;
            if (wait) wait->Wake();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void TQtPlayListEvents::WaitForTimer(TPlayListOwner*, uint32_t delay, const bool& abort) {
    // The whole delay, also past the 24 days a single Qt timer can run.
    QDeadlineTimer deadline(qint64(delay), Qt::PreciseTimer);
    QTimer due;
    due.setTimerType(Qt::PreciseTimer);
    due.setSingleShot(true);
    const auto arm = [&] { due.start(int(std::min<qint64>(deadline.remainingTime(), INT_MAX))); };
    TEventWait wait([&] { return abort || deadline.hasExpired(); });
    QObject::connect(&due, &QTimer::timeout, [&] {
        if (!deadline.hasExpired()) arm();
        wait.Wake();
    });
    arm();
    wait.Run();
}

void TQtPlayListEvents::WaitForKeyPress(const bool& abort) {
    TKeyCatcher catcher;
    TEventWait wait([&] { return abort || catcher.pressed; });
    catcher.wait = &wait;
    QCoreApplication::instance()->installEventFilter(&catcher);
    wait.Run();
    QCoreApplication::instance()->removeEventFilter(&catcher);
}
