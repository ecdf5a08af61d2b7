#pragma once
#include <cstdint>

#include "core/time_format.h"
#include "draw_sink.h"

// The label interval of a time ruler, in the time format's units (SMPTE
// frames or milliseconds), and the minor divisions between two labels.
struct TRulerInterval {
    uint64_t units;
    uint32_t divisions;
    bool operator==(const TRulerInterval&) const = default;
};

// The shortest of the format's steps (for SMPTE one frame, ten frames, one
// second, ten seconds, one minute, ten minutes, one hour, ten hours; for
// h:mm:ss.mmm one millisecond up to ten hours by tens, with minutes and
// hours between) whose labels lie more than labelWidth + kLabelGap pixels
// apart, so that no two labels touch; else the longest. viewLength and
// samplesPerSec must not be 0.
TRulerInterval ChooseRulerInterval(uint32_t viewLength, int width, uint32_t samplesPerSec, TTimeFormat format,
                                   int labelWidth);
constexpr int kLabelGap = 10;  // pixels between two labels at the least

// The grey band, its three edge lines and the labelled ticks of the view
// [from, to) above baseline y over left … left + width, the labels in the
// time format. Without a view or a sampling rate only the band is drawn.
void DrawTimeRuler(TDrawSink& sink, uint32_t from, uint32_t to, int left, int baseline, int width,
                   TTimeFormat format, uint32_t samplesPerSec);
