/*
 * Splits milliseconds into clock fields and joins them again; sums, differences and multiples all
 * go through milliseconds, so carries need no code of their own.
 */
#include "play_time.h"

#include <cstdio>

TPlayTime TPlayTime::FromMilliseconds(int64_t m, int16_t rate) {
    TPlayTime time;
    time.rate = rate;
    // Negative times become zero, so subtracting a longer time gives zero.
    if (m < 0) return time;
    // Hours wrap at 100, keeping two digits.
    time.hours = int16_t(m / 3600000 % 100);
    time.minutes = int16_t(m / 60000 % 60);
    time.seconds = int16_t(m / 1000 % 60);
    // ⌊m·rate/1000⌋ mod rate, without forming m·rate.
    if (rate > 0) time.fractions = int16_t(m % 1000 * rate / 1000);
    return time;
}

TPlayTime TPlayTime::OfFrame(uint32_t frame, uint32_t samplesPerSec) {
    if (samplesPerSec == 0) return {};
    // Widened before multiplying, since frame * 1000 can exceed 32 bits.
    return FromMilliseconds(int64_t(uint64_t(frame) * 1000 / samplesPerSec));
}

int64_t TPlayTime::Milliseconds() const {
    const int64_t whole = (int64_t(hours) * 3600 + int64_t(minutes) * 60 + seconds) * 1000;
    return rate > 0 ? whole + int64_t(fractions) * 1000 / rate : whole;
}

std::string TPlayTime::Text() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d:%.2d", hours, minutes, seconds, fractions);
    return text;
}

// The result has FromMilliseconds' default rate, whatever rates the operands had.
TPlayTime operator+(const TPlayTime& a, const TPlayTime& b) {
    return TPlayTime::FromMilliseconds(a.Milliseconds() + b.Milliseconds());
}

TPlayTime operator-(const TPlayTime& a, const TPlayTime& b) {
    return TPlayTime::FromMilliseconds(a.Milliseconds() - b.Milliseconds());
}

TPlayTime operator*(int32_t times, const TPlayTime& value) {
    return TPlayTime::FromMilliseconds(int64_t(times) * value.Milliseconds());
}
