#pragma once
#include <cstdint>

#include "draw_sink.h"

// The label interval of a time ruler, in frames, and the minor divisions
// between two labels.
struct TRulerInterval {
    uint32_t interval;
    uint32_t divisions;
};

// The shortest of one SMPTE frame, ten SMPTE frames, one second, ten seconds,
// one minute whose labels lie more than 65 pixels apart, else ten minutes.
// viewLength, samplesPerSec and framesPerSecond must not be 0.
TRulerInterval ChooseRulerInterval(uint32_t viewLength, int width, uint32_t samplesPerSec, int framesPerSecond);

// The grey band, its three edge lines and the SMPTE-labelled ticks of the
// view [from, to) above baseline y over left … left + width. Without a view,
// a sampling rate or a frame rate only the band is drawn.
void DrawTimeRuler(TDrawSink& sink, uint32_t from, uint32_t to, int left, int baseline, int width,
                   int framesPerSecond, uint32_t samplesPerSec);
