#pragma once
#include <functional>

#include "core/command_id.h"
#include "sample_window.h"

// The commands of a sample window that other parts of the program carry
// out: the effects, the analysis windows, the playlists, the levels of Mix
// with Clipboard Content and the realtime analyzer. Tests put their own in.
class TWindowCommands {
public:
    virtual ~TWindowCommands() = default;

    // A command another part carries out; false when it is none of theirs.
    virtual bool Run(TSampleWindow& window, TCommand command);
    // "MIXDIALOG": the two levels (amplitude factors); false when cancelled.
    virtual bool AskMixLevels(TSampleWindow& window, double& takeVolume, double& clipboardVolume);
    // The realtime analyzer for a window that starts playing.
    virtual TSampleWindow::TLiveAnalyzer OpenAnalyzer(TSampleWindow& window, std::function<void()> closed);
};
