#include "time_format.h"

#include <cstdio>

std::string TTimeFormat::UnitsText(uint64_t units) const {
    const uint64_t perSecond = UnitsPerSecond();
    const uint64_t seconds = units / perSecond, fraction = units % perSecond;
    const uint64_t hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
    char text[64];
    if (smpte)
        std::snprintf(text, sizeof text, "%.2llu:%.2llu:%.2llu:%.2llu", static_cast<unsigned long long>(hours),
                      static_cast<unsigned long long>(minutes), static_cast<unsigned long long>(rest),
                      static_cast<unsigned long long>(fraction));
    else
        std::snprintf(text, sizeof text, "%llu:%.2llu:%.2llu.%.3llu", static_cast<unsigned long long>(hours),
                      static_cast<unsigned long long>(minutes), static_cast<unsigned long long>(rest),
                      static_cast<unsigned long long>(fraction));
    return text;
}

std::string TTimeFormat::Text(uint64_t frame, uint32_t samplesPerSec) const {
    const uint64_t rate = samplesPerSec == 0 ? 1 : samplesPerSec;
    // Whole seconds first, so that the product stays far from 64 bits.
    const uint64_t units = frame / rate * UnitsPerSecond() + frame % rate * UnitsPerSecond() / rate;
    return UnitsText(units);
}

std::string TTimeFormat::RangeText(uint64_t from, uint64_t to, uint32_t samplesPerSec) const {
    return Text(from, samplesPerSec) + " - " + Text(to, samplesPerSec);
}
