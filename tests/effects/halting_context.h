#pragma once
#include "core/sample.h"
#include "test_support.h"

// Requests a halt of the take at the first pump once the effect runs over
// the range (its progress text drawn), and pops the activity as the halt
// command does: for effects that loop until they are halted.
class THaltingContext : public TTestContext {
public:
    THaltingContext(TSample& take, const TRecordingStatusLine& status) : take_(take), status_(status) {
        SetPumpInterval(std::chrono::nanoseconds(0));
    }
    bool halted = false;

protected:
    void DispatchOneEvent() override {
        if (halted || status_.drawn.empty()) return;
        halted = true;
        RequestHalt(take_.TakeNumber());
        take_.PopActivity();
    }

private:
    TSample& take_;
    const TRecordingStatusLine& status_;
};
