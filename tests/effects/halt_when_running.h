#pragma once
#include "core/sample.h"
#include "test_support.h"

// While it lives, requests a halt of the take at the recorder's first pump
// once the effect runs over the range (its progress text drawn), and pops
// the activity as the halt command does: for effects that loop until they
// are halted.
class THaltWhenRunning {
public:
    THaltWhenRunning(TTestContext& services, TSample& take, const TRecordingStatusLine& status)
        : dispatch_(services, [this, &services, &take, &status] {
              if (halted || status.drawn.empty()) return;
              halted = true;
              services.RequestHalt(take.TakeNumber());
              take.PopActivity();
          }) {}
    bool halted = false;

private:
    TScopedDispatch dispatch_;
};
