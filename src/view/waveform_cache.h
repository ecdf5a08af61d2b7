#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/extremes_summary.h"
#include "draw_sink.h"

class TMessages;
class TSample;
struct TPcmFormat;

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

    int ChannelTop(int channel) const { return top + (channelHeight + gap) * channel; }
    int Baseline(int channel) const { return ChannelTop(channel) + channelHeight / 2; }
    // Full scale spans the channel height (the division truncates toward
    // zero); the waveform stays inside its channel.
    int SampleY(int channel, int32_t sample) const {
        const int y = Baseline(channel) - sample * channelHeight / 65535;
        return std::clamp(y, ChannelTop(channel), ChannelTop(channel) + std::max(channelHeight, 1) - 1);
    }
};

// Whether a channel's extremes reach full scale: −32768, or 32767 (16 bits)
// and 32512 (8 bits, byte 255).
bool ReachesFullScale(const TPcmFormat& format, const TFrameExtremes& extremes, int channel);

// The waveform display of a take's window: per column and channel the
// minimum and maximum of the column's frames as last computed, C columns
// (the full-screen client width), and the state of its computation.
struct TWaveformDisplay {
    // C columns for a take of this many channels; "Cannot allocate memory."
    // and no cache when that fails.
    void Allocate(TMessages& messages, int channels, int screenWidth);
    // C; 0 when there is no cache.
    uint32_t Columns(int channels) const;
    // The extremes kept for a column; empty channels for a column without frames.
    TFrameExtremes Column(uint32_t column, int channels) const;
    void SetColumn(uint32_t column, int channels, const TFrameExtremes& extremes);

    std::vector<uint8_t> cache;
    bool computing = false;     // a computation is running (it gives way to other events)
    bool abortRequest = false;  // the running computation is to give up
    bool redrawAll = false;     // the last computation gave up: the whole view is stale
};

// Draws the frames first … last of the view and fills the display cache,
// giving way to other events after every channel of every column. A view of
// fewer frames than columns is drawn frame by frame from the file; otherwise
// column k holds frames [from + length × k / C, from + length × (k + 1) / C)
// and shows exactly their minimum and maximum, from the take's extremes
// summary, linked to its left neighbour where the two do not meet. Returns
// the new stale flag: false when the cache now holds the view, true when the
// next paint has to compute again (a short view, an abandoned computation,
// a file that cannot be opened or read).
bool ComputeAndDrawWaveform(TSample& take, TWaveformDisplay& display, TWaveformSink& sink, uint32_t viewFrom,
                            uint32_t viewLength, uint32_t firstFrame, uint32_t lastFrame, const TWaveArea& area);

// All C columns from the cache, without reading the take.
void DrawWaveformFromCache(const TSample& take, const TWaveformDisplay& display, TDrawSink& sink,
                           const TWaveArea& area);
