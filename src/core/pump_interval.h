#pragma once
#include <cstdint>

// The frames between two progress points of a sample loop: at each the loop
// shows its progress and asks for a halt, of its progress token (effects) or
// of the context's PumpOne (the core's own edits), which lets one pending
// event through there.
constexpr uint32_t kPumpFrames = 40;
