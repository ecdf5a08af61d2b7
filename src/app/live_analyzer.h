#pragma once
#include <functional>

#include "sample_window.h"

// The realtime spectrum analyzer for a sample window that starts playing: a
// tool window over the frame, fed from the take's play buffer now playing,
// where the user last moved one (the "AnalyzerLeft" and "AnalyzerTop"
// settings) or beside the sample window.
TSampleWindow::TLiveAnalyzer OpenLiveAnalyzer(TSampleWindow& window, std::function<void()> closed);
