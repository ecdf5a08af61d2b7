/*
 * Holds the services object through which the core reports, asks and lets events run. Long
 * operations call PumpOne regularly; it either reports a halt or gives the host a turn. The hooks
 * here are the fallbacks used when a host overrides nothing.
 */
#include "app_context.h"

#include <cstdio>
#include <ctime>

namespace {

TAppContext gPlainContext;
TAppContext* gContext = &gPlainContext;

}  // namespace

TAppContext& Context() { return *gContext; }
void SetContext(TAppContext* context) { gContext = context ? context : &gPlainContext; }

void TAppContext::ErrorBox(const std::string& message, const std::string& detail) { ShowError(message + detail); }

void TAppContext::ShowError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

TAnswer TAppContext::Ask(const std::string&, bool) { return TAnswer::No; }

// Zero means no request, so a take numbered 0 cannot be halted. A request for another take stays
// pending until that take pumps.
bool TAppContext::PumpOne(int16_t takeNumber) {
    if (haltRequest_ != 0 && haltRequest_ == takeNumber) {
        haltRequest_ = 0;
        ++haltsReported_;
        return true;
    }
    // A coarse clock: this runs every few frames of every long loop.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const auto now = std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) +
                                                           std::chrono::nanoseconds(ts.tv_nsec));
    if (now - lastDispatch_ >= pumpInterval_) {
        // Set before dispatching, so an event handler that pumps again does not dispatch at once.
        lastDispatch_ = now;
        DispatchOneEvent();
    }
    return false;
}

void TAppContext::PumpPaints() {
    if (!PaintsHeld()) DispatchPaints();
}

bool TAppContext::EscapePressed() { return TakeEscapeKey(); }
