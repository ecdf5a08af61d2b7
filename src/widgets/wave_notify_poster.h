#pragma once
#include <QEvent>
#include <QObject>

#include "core/wave_device.h"

// A device notification as an event of the window that started the transfer.
class TWaveNotifyEvent : public QEvent {
public:
    explicit TWaveNotifyEvent(const TWaveNotification& notification);
    static QEvent::Type EventType();
    const TWaveNotification& Notification() const { return notification_; }

private:
    TWaveNotification notification_;
};

// Hands the notifications a device posts from its own thread to target on
// the GUI thread, as TWaveNotifyEvent. The target must outlive every device
// opened with this sink.
class TWaveNotifyPoster : public TWaveNotifySink {
public:
    explicit TWaveNotifyPoster(QObject& target) : target_(target) {}
    void PostWaveNotification(const TWaveNotification& notification) override;

private:
    QObject& target_;
};
