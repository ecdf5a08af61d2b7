#include "clip_report.h"

#include <cstdio>
#include <utility>

#include "sample.h"

std::string TClipReport::Text() const {
    if (clipped == 0 || samples == 0) return {};
    char text[160];
    std::snprintf(text, sizeof text, ": %llu samples clipped (%.1f %%)", static_cast<unsigned long long>(clipped),
                  100.0 * double(clipped) / double(samples));
    return name + text;
}

TClipCount::TClipCount(TSample& take, std::string name) : take_(take) {
    take.ResetClippedSamples();
    int channels = 0;
    for (int c = 0; c < take.Format().channels && c < 2; ++c)
        if (take.ChannelSelection() & ChannelBit(c)) ++channels;
    report_.name = std::move(name);
    report_.samples = uint64_t(take.Mark().Length()) * uint64_t(channels);
}

TClipReport TClipCount::Report() const {
    TClipReport report = report_;
    report.clipped = take_.ClippedSamples();
    return report;
}
