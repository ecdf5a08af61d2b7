#pragma once
#include <QEvent>
#include <QObject>

#include <atomic>
#include <functional>

#include "core/wave_device.h"

// A device notification as an event of the window that started the transfer.
// It is made on the device's thread once the device has finished with the
// buffers it reports, and read on the window thread: the event itself orders
// the device's writes before the window's reads (a release and an acquire),
// rather than leaving that to the lock inside Qt's event queue, which
// ThreadSanitizer cannot see.
class TWaveNotifyEvent : public QEvent {
public:
    explicit TWaveNotifyEvent(const TWaveNotification& notification);
    static QEvent::Type EventType();
    const TWaveNotification& Notification() const {
        made_.load(std::memory_order_acquire);
        return notification_;
    }

private:
    TWaveNotification notification_;
    std::atomic<bool> made_;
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

// A receiver of its own for the devices of one transfer: each notification
// reaches deliver on the GUI thread. Destroying the relay drops what it has
// not delivered yet, so the devices it served must be closed first.
class TWaveNotifyRelay : public QObject, public TWaveNotifySink {
public:
    explicit TWaveNotifyRelay(std::function<void(const TWaveNotification&)> deliver);
    void PostWaveNotification(const TWaveNotification& notification) override { poster_.PostWaveNotification(notification); }

protected:
    bool event(QEvent* event) override;

private:
    std::function<void(const TWaveNotification&)> deliver_;
    TWaveNotifyPoster poster_{*this};
};
