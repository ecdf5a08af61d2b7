#pragma once
#include <cstdint>
#include <string>

#include "app_context.h"
#include "progress_token.h"
#include "status_line.h"

// The token of an operation on one take over the program's services: the
// progress on a status line (none: not shown), a halt of the take as the
// context reports it, events let through as the context's pump allows each
// time the operation asks, the errors in the context's message box.
class TContextProgress final : public TProgressToken {
public:
    // takeNumber 0: no halt is ever reported.
    TContextProgress(TAppContext& context, TStatusLine* status, int16_t takeNumber)
        : context_(context), status_(status), takeNumber_(takeNumber) {}

    void Progress(const std::string& text, uint32_t done, uint32_t total, int16_t channel, int16_t channelCount,
                  int16_t channelMask, bool force) override {
        if (status_) status_->ShowProgress(text, done, total, channel, channelCount, channelMask, force);
    }
    bool HaltRequested() override { return context_.PumpOne(takeNumber_); }
    void StateChanged() override { context_.TakeStateChanged(); }
    void Error(const std::string& message) override { context_.ErrorBox(message, ""); }
    TStatusLine* Status() const override { return status_; }

private:
    TAppContext& context_;
    TStatusLine* status_;
    int16_t takeNumber_;
};
