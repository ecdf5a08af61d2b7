#pragma once
#include <cstdint>

// A gap opened in an effect frame's sound, and a stretch removed; both skip
// a count of 0, which would move the whole tail onto itself.
template <class TFrame>
bool InsertGap(TFrame& frame, uint32_t at, uint32_t count) {
    return count == 0 || frame.InsertFrames(at, count);
}
template <class TFrame>
bool DeleteSpan(TFrame& frame, uint32_t a, uint32_t b) {
    return a == b || frame.DeleteFrames(a, b);
}
