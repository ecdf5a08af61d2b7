#pragma once
#include <cstdint>
#include <string>

#include "app_context.h"
#include "progress_token.h"
#include "status_line.h"

// The token of an operation on one take over the run's services (the take's
// own, or the run's where there is no take): the progress on a status line
// (none: not shown), a halt of the take as their event pump reports it,
// events let through as the pump allows each time the operation asks, menu
// updates to their state hook, the errors in their message box.
class TContextProgress final : public TProgressToken {
public:
    // takeNumber 0: no halt is ever reported.
    TContextProgress(TAppContext& services, TStatusLine* status, int16_t takeNumber)
        : services_(services), status_(status), takeNumber_(takeNumber) {}

    void Progress(const std::string& text, uint32_t done, uint32_t total, int16_t channel, int16_t channelCount,
                  int16_t channelMask, bool force) override {
        if (status_) status_->ShowProgress(text, done, total, channel, channelCount, channelMask, force);
    }
    bool HaltRequested() override { return services_.PumpOne(takeNumber_); }
    void StateChanged() override { services_.TakeStateChanged(); }
    void Error(const std::string& message) override { services_.ErrorBox(message, ""); }
    TStatusLine* Status() const override { return status_; }

private:
    TAppContext& services_;
    TStatusLine* status_;
    int16_t takeNumber_;
};
