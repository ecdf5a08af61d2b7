#pragma once
#include <cstdint>
#include <string>

// How times are shown: "0:01:05.500" (hours, minutes, seconds and
// milliseconds) or SMPTE "00:01:05:12" at a frame rate.
struct TTimeFormat {
    bool smpte = false;
    int framesPerSecond = 25;  // SMPTE frames per second: 24, 25, 30 or 100

    static TTimeFormat Clock() { return {}; }
    static TTimeFormat Smpte(int framesPerSecond) { return {true, framesPerSecond}; }
    bool operator==(const TTimeFormat&) const = default;

    // Time units a second holds: the SMPTE frames, or 1000 milliseconds.
    uint32_t UnitsPerSecond() const { return smpte ? uint32_t(framesPerSecond) : 1000u; }
    // The text of a time given in these units.
    std::string UnitsText(uint64_t units) const;
    // The text of a frame position at a sampling rate (Hz), the units
    // truncated. Rate 0 counts as 1.
    std::string Text(uint64_t frame, uint32_t samplesPerSec) const;
    // A range: "from - to".
    std::string RangeText(uint64_t from, uint64_t to, uint32_t samplesPerSec) const;
};
