#pragma once
#include <QEventLoop>

#include <functional>

// A wait inside an event handler that keeps the Qt event loop running until
// its condition holds: the condition is looked at every 5 ms and whenever
// something that may have fulfilled it calls Wake.
class TEventWait {
public:
    explicit TEventWait(std::function<bool()> done) : done_(std::move(done)) {}
    // Returns at once when the condition already holds.
    void Run();
    void Wake();

private:
    std::function<bool()> done_;
    QEventLoop loop_;
};
