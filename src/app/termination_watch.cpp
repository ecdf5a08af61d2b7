/*
 * Carries a termination signal through a pipe from the handler to the event loop, where settle_
 * can run ordinary code before the process ends. The pipe is global because a signal handler
 * receives no object. If it cannot be created, no handler is installed and the signals keep their
 * previous action.
 */
#include "termination_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

int gPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!::write(gPipe[1], &number, 1);
}

}  // namespace

TTerminationWatch::TTerminationWatch(std::function<void()> settle) : settle_(std::move(settle)) {
    // Non-blocking, so that a full pipe cannot hang the handler.
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TTerminationWatch::SignalArrived);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

TTerminationWatch::~TTerminationWatch() {
    // The handlers go first, so none can write to a closed descriptor.
    for (const int signal : kSignals) ::signal(signal, SIG_DFL);
    for (int& fd : gPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

// The exit skips destructors and exit handlers, so settle_ is the last chance to save; SIGTERM,
// 15, ends with 143.
void TTerminationWatch::SignalArrived() {
    unsigned char number = 0;
    if (::read(gPipe[0], &number, 1) != 1) return;
    if (settle_) settle_();
    ::_exit(128 + number);
}
