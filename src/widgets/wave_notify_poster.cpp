#include "wave_notify_poster.h"

#include <QCoreApplication>

TWaveNotifyEvent::TWaveNotifyEvent(const TWaveNotification& notification)
    : QEvent(EventType()), notification_(notification) {}

QEvent::Type TWaveNotifyEvent::EventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TWaveNotifyPoster::PostWaveNotification(const TWaveNotification& notification) {
    QCoreApplication::postEvent(&target_, new TWaveNotifyEvent(notification));
}
