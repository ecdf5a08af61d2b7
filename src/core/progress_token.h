#pragma once
#include <cstdint>
#include <string>

class TStatusLine;

// What a long operation tells whoever started it, and how it learns of a
// halt. The operation's loop reports between its blocks and asks for a halt
// there; what the host does meanwhile (draw a status line, let events
// through, post to another thread) is the token's own business.
class TProgressToken {
public:
    virtual ~TProgressToken() = default;

    // done of total, over channel of channelCount with the channels of
    // channelMask selected (TStatusLine::ShowProgress); force draws it even
    // when the percentage shown is the same.
    virtual void Progress(const std::string& text, uint32_t done, uint32_t total, int16_t channel = 0,
                          int16_t channelCount = 1, int16_t channelMask = 1, bool force = false) = 0;
    // True (and the request taken) when a halt of the operation was requested.
    virtual bool HaltRequested() = 0;
    // The take became busy or idle: the host brings its menus up to date.
    virtual void StateChanged() {}
    // A failure the user is told of.
    virtual void Error(const std::string& message) = 0;
    // The status line that the core's own edits inside the operation (moving
    // frames to open or close a gap) report on; null for none.
    virtual TStatusLine* Status() const { return nullptr; }
};
