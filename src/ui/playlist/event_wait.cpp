#include "event_wait.h"

#include <QTimer>

namespace {

constexpr int kPollMs = 5;

}  // namespace

void TEventWait::Run() {
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop_, [this] { Wake(); });
    poll.start(kPollMs);
    while (!done_()) loop_.exec();
}

void TEventWait::Wake() {
    if (done_()) loop_.quit();
}
