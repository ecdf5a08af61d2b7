#pragma once
#include <QObject>

#include <functional>

class QSocketNotifier;

// TERM, HUP and INT handed to the event loop: the signal handler only writes
// the signal's number to a pipe, and the loop calls settle with it (the
// program keeps what must survive) before the program ends with 128 + the
// number. One watch at a time.
class TTerminationWatch : public QObject {
    Q_OBJECT
public:
    explicit TTerminationWatch(std::function<void()> settle);
    ~TTerminationWatch() override;

private:
    void SignalArrived();

    std::function<void()> settle_;
    QSocketNotifier* notifier_ = nullptr;
};
