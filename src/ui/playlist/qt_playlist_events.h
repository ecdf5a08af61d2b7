#pragma once
#include "playlist/playlist_element.h"

// Pauses and key waits over the Qt event loop: both run a local event loop,
// so Stop, Next and the device notifications go on being handled, and look
// at the abort flag every few milliseconds.
class TQtPlayListEvents : public TPlayListEvents {
public:
    void WaitForTimer(TPlayListOwner* window, uint32_t delay, const bool& abort) override;
    void WaitForKeyPress(const bool& abort) override;
};
