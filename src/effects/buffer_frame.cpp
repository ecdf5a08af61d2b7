#include "buffer_frame.h"

#include <cstring>

bool TBufferFrame::InsertFrames(uint32_t at, uint32_t count) {
    const uint32_t length = Length();
    if (!CanHoldFrames(uint64_t(length) + count)) return false;
    const size_t align = sound_.format.blockAlign;
    sound_.bytes.resize((size_t(length) + count) * align);
    if (at > length) return true;
    if (SingleChannel()) {
        const int selected = sound_.selection == 1 ? 0 : 1;
        for (uint32_t q = length + count; q-- > at + count;) WriteSample(q, selected, ReadSample(q - count, selected));
        for (uint32_t q = length; q < length + count; ++q) WriteSample(q, 1 - selected, 0);
        return true;
    }
    std::memmove(Frame(at + count), Frame(at), (length - at) * align);
    return true;
}

bool TBufferFrame::DeleteFrames(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    const uint32_t length = Length();
    a = std::min(a, length);
    b = std::min(b, length);
    const uint32_t n = b - a;
    if (SingleChannel()) {
        const int selected = sound_.selection == 1 ? 0 : 1;
        for (uint32_t q = b; q < length; ++q) WriteSample(q - n, selected, ReadSample(q, selected));
        for (uint32_t q = length - n; q < length; ++q) WriteSample(q, selected, 0);
        return true;
    }
    const size_t align = sound_.format.blockAlign;
    // An emptied sound keeps one frame, as a take's file does.
    if (n >= length) {
        sound_.bytes.resize(align);
        return true;
    }
    std::memmove(Frame(a), Frame(b), (length - b) * align);
    sound_.bytes.resize((length - n) * align);
    return true;
}
