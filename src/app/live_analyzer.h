#pragma once
#include <functional>

#include "sample_window.h"

// The realtime spectrum analyzer for a sample window that starts playing: a
// tool window over the frame, fed from the take's play buffer now playing.
TSampleWindow::TLiveAnalyzer OpenLiveAnalyzer(TSampleWindow& window, std::function<void()> closed);
