/*
 * Measures how much of an operation was clamped. Building a TClipCount resets the take's counter
 * and fixes the total from the mark, so later changes to the mark do not alter the percentage.
 */
#include "clip_report.h"

#include <charconv>
#include <utility>

#include "sample.h"

std::string TClipReport::Text() const {
    if (clipped == 0 || samples == 0) return {};
    // A point whatever the locale.
    char percent[32];
    const auto end = std::to_chars(percent, percent + sizeof percent, 100.0 * double(clipped) / double(samples),
                                   std::chars_format::fixed, 1);
    return name + ": " + std::to_string(clipped) + " samples clipped (" + std::string(percent, end.ptr) + " %)";
}

TClipCount::TClipCount(TSample& take, std::string name) : take_(take) {
    take.ResetClippedSamples();
    int channels = 0;
    for (int c = 0; c < take.Format().channels && c < 2; ++c)
        if (take.ChannelSelection() & ChannelBit(c)) ++channels;
    report_.name = std::move(name);
    // One sample per frame and selected channel: 1000 marked frames with both channels selected
    // give 2000.
    report_.samples = uint64_t(take.Mark().Length()) * uint64_t(channels);
}

TClipReport TClipCount::Report() const {
    TClipReport report = report_;
    report.clipped = take_.ClippedSamples();
    return report;
}
