#pragma once
#include <cstdint>

// What the frame asks of its MDI children.
class TFrameChild {
public:
    virtual ~TFrameChild() = default;
    // The child became the active one: it tells the context its window kind.
    virtual void Activated() = 0;
    // A menu command the frame does not handle itself; false when ignored.
    virtual bool HandleCommand(uint16_t command) = 0;
};
