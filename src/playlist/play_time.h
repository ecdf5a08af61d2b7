#pragma once
#include <cstdint>
#include <string>

// A time shown in the playlist window: hours, minutes, seconds and
// fractions of a second in units of 1/rate (rate 100: hundredths). Hours
// wrap at 100, like the two-digit text.
struct TPlayTime {
    int16_t rate = 100;
    int16_t hours = 0;
    int16_t minutes = 0;
    int16_t seconds = 0;
    int16_t fractions = 0;

    // Negative milliseconds give a zero time.
    static TPlayTime FromMilliseconds(int64_t milliseconds, int16_t rate = 100);
    // The time of a frame position at a sampling rate (Hz).
    static TPlayTime OfFrame(uint32_t frame, uint32_t samplesPerSec);

    int64_t Milliseconds() const;
    // "HH:MM:SS:FF".
    std::string Text() const;

    bool operator==(const TPlayTime&) const = default;
};

TPlayTime operator+(const TPlayTime& a, const TPlayTime& b);
// Zero when b lies after a.
TPlayTime operator-(const TPlayTime& a, const TPlayTime& b);
TPlayTime operator*(int32_t times, const TPlayTime& value);
