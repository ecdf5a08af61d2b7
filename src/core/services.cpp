#include "services.h"

#include <cstdio>
#include <ctime>

void TMessages::ShowError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

TAnswer TMessages::Ask(const std::string&, bool) { return TAnswer::No; }

bool TEventPump::PumpOne(int16_t takeNumber) {
    if (haltRequest_ != 0 && haltRequest_ == takeNumber) {
        haltRequest_ = 0;
        ++haltsReported_;
        return true;
    }
    // A coarse clock: this runs every few frames of every long loop.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const auto now =
        std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
    if (now - lastDispatch_ >= pumpInterval_) {
        lastDispatch_ = now;
        DispatchOneEvent();
    }
    return false;
}

void TEventPump::PumpPaints() {
    if (!PaintsHeld()) DispatchPaints();
}
