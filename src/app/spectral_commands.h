#pragma once
#include "core/command_id.h"

class TSampleWindow;

// Commands 601 (Spectrogram) and 602 (Spectrum Analyzer) of a sample window:
// the window over its take, opened in the MDI area that holds the sample
// window, titled after it, with the settings in force and the window's info
// line for progress. False for any other command.
bool RunSpectralCommand(TSampleWindow& window, TCommand command);
