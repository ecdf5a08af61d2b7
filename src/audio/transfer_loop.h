#pragma once
#include <chrono>
#include <functional>

#include "core/sample.h"
#include "notification_queue.h"

// The message loop of a host without windows (the CLI, the loopback tests):
// runs the take's running transfer to its end on the calling thread, handing
// every notification to the take as a sample window would. tick is called
// about every interval (the position display); the transfer is stopped, once,
// when tick returns true, when Ctrl+C is pressed (with stopOnInterrupt) or
// when no notification came for 10 s (a stalled device), and the loop goes on
// until every buffer is back. False when even the stop brought nothing back.
bool RunTransfer(TWaveNotificationQueue& queue, TSample& take, const std::function<bool()>& tick,
                 bool stopOnInterrupt, std::chrono::milliseconds interval = std::chrono::milliseconds(100));
