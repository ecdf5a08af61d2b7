#pragma once
#include <cstdint>
#include <string>

// What one undo record holds: the frames saved (raw bytes of the range, or of
// everything from its start to the take's end), how the operation changed
// the range's length, and the channel selection it ran with.
struct TUndoRecord {
    // Length factors with a meaning of their own.
    static constexpr float kInserted = -1.0f;
    static constexpr float kRemoved = 0.0f;
    static constexpr float kInPlace = 1.0f;

    std::string name;
    uint32_t from = 0;
    uint32_t length = 0;  // frames saved
    float factor = kInPlace;
    bool wholeTail = false;
    int16_t selection = 3;
    // The exact length of the range after the operation, once noted.
    bool hasResultLength = false;
    uint32_t resultLength = 0;

    // Whether putting the saved bytes back gives the take as it was before
    // the operation however far the operation got: nothing outside the saved
    // frames moves when the length stays or the saved frames run to the end.
    bool RestoresAnyInterruption() const { return factor == kInPlace || wholeTail; }
};
