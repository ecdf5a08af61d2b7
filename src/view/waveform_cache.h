#pragma once
#include <cstdint>
#include <vector>

#include "draw_sink.h"

class TSample;

// The surface of a sample window's waveform, and how its computation learns
// that the window wants repainting while it gives way to other events.
class TWaveformSink : public TDrawSink {
public:
    // Asked after every give-way: true when a repaint of this window arrived
    // meanwhile. The computation then invalidates its area and gives up.
    virtual bool RepaintRequested() = 0;
    // The area must be repainted, erased first.
    virtual void InvalidateArea(int left, int top, int right, int bottom) = 0;
};

// Where the channels of a waveform lie: channel c occupies
// top + (channelHeight + gap) × c … + channelHeight − 1; width in pixels.
struct TWaveArea {
    int left = 10;
    int top = 0;
    int width = 0;
    int channelHeight = 0;
    int gap = 10;

    int Baseline(int channel) const { return top + (channelHeight + gap) * channel + channelHeight / 2; }
    // Full scale spans the channel height; the division truncates toward zero.
    int SampleY(int channel, int32_t sample) const { return Baseline(channel) - sample * channelHeight / 65535; }
};

// Direct: fewer frames than columns, every frame drawn from the file.
// Probing: up to 1200 frames per column, at most 11 reads each.
// Sampled: more, one 100-frame block read per column.
enum class TWaveformMode { Direct, Probing, Sampled };
TWaveformMode ChooseWaveformMode(uint32_t viewLength, uint32_t columns);

// The waveform display of a take's window: per column and channel the
// minimum and maximum as last drawn, C columns (the full-screen client width),
// and the state of its computation.
struct TWaveformDisplay {
    // C columns for a take of this many channels; "Cannot allocate memory."
    // and no cache when that fails.
    void Allocate(int channels, int screenWidth);
    // C; 0 when there is no cache.
    uint32_t Columns(int channels) const;

    std::vector<uint8_t> cache;
    bool computing = false;     // a computation is running (it gives way to other events)
    bool abortRequest = false;  // the running computation is to give up
    bool redrawAll = false;     // the last computation gave up: the whole view is stale
};

// Reads the take for the frames first … last of the view, draws their
// columns and fills the display cache, giving way to other events after every
// channel of every column. Returns the new stale flag: false when the cache
// now holds the view, true when the next paint has to compute again (direct
// mode, an abandoned computation, or a file that cannot be opened).
bool ComputeAndDrawWaveform(TSample& take, TWaveformDisplay& display, TWaveformSink& sink, uint32_t viewFrom, uint32_t viewLength,
                            uint32_t firstFrame, uint32_t lastFrame, const TWaveArea& area);

// All C columns from the cache, without reading the take.
void DrawWaveformFromCache(const TSample& take, const TWaveformDisplay& display, TDrawSink& sink,
                           const TWaveArea& area);
