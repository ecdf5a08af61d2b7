#pragma once
#include <cstdint>

// The frames between two progress points of a sample loop: at each the loop
// shows its progress and pumps once (PumpOne), which also tells it of a halt.
constexpr uint32_t kPumpFrames = 40;
