#include "wave_notify_poster.h"

#include <QCoreApplication>

TWaveNotifyEvent::TWaveNotifyEvent(const TWaveNotification& notification)
    : QEvent(EventType()), notification_(notification) {
    made_.store(true, std::memory_order_release);
}

QEvent::Type TWaveNotifyEvent::EventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TWaveNotifyPoster::PostWaveNotification(const TWaveNotification& notification) {
    // Allocated with new because the queue takes ownership and deletes the event after delivery.
    QCoreApplication::postEvent(&target_, new TWaveNotifyEvent(notification));
}

TWaveNotifyRelay::TWaveNotifyRelay(std::function<void(const TWaveNotification&)> deliver)
    : deliver_(std::move(deliver)) {}

bool TWaveNotifyRelay::event(QEvent* event) {
    if (event->type() != TWaveNotifyEvent::EventType()) return QObject::event(event);
    deliver_(static_cast<TWaveNotifyEvent*>(event)->Notification());
    return true;
}
