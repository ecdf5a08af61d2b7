#include "waveform_cache.h"

#include <algorithm>

#include "core/app_context.h"
#include "core/sample.h"

namespace {

constexpr uint32_t kEntryBytes = 4;  // per column and channel: min + 32767, max + 32767 (uint16 each)
constexpr int kMaxChannels = 2;

// Column k lies at x = left + W × k / C.
int ColumnX(const TWaveArea& area, uint32_t column, uint32_t columns) {
    return area.left + int(uint64_t(area.width) * column / columns);
}

// A column's line, reaching to the left neighbour's range where the two do
// not meet, so that steep passages stay joined.
void DrawColumn(TDrawSink& sink, const TWaveArea& area, const TPcmFormat& format, int channel, int x,
                const TFrameExtremes& column, const TFrameExtremes& left) {
    // Linking example: with the left column at 100 … 200 and this one at 500 … 600, low becomes
    // 200 and the line spans 200 … 600. Ranges that overlap are left as they are.
    if (column.Empty(channel)) return;
    int16_t low = column.min[channel], high = column.max[channel];
    if (!left.Empty(channel)) {
        low = std::min(low, left.max[channel]);
        high = std::max(high, left.min[channel]);
    }
    // The pen follows the column's own extremes, not the extended line, so a link to a clipped
    // neighbour does not mark this column.
    const TPen pen = ReachesFullScale(format, column, channel) ? TPen::Clip : TPen::Black;
    // The extra pixel makes up for lines that leave out their end point; without it a column with
    // a single value would vanish.
    sink.Line(x, area.SampleY(channel, high), x, area.SampleY(channel, low) + 1, pen);
}

void DrawDirect(TSample& take, TDrawSink& sink, uint32_t viewFrom, uint32_t viewLength, uint32_t firstFrame,
                uint32_t lastFrame, const TWaveArea& area, int channels) {
    const TPcmFormat& format = take.Format();
    const double xPerFrame = double(area.width) / viewLength;
    auto fullScale = [&](int c, int16_t s) {
        TFrameExtremes e;
        e.min[c] = e.max[c] = s;
        return ReachesFullScale(format, e, c);
    };
    for (int c = 0; c < channels; ++c) {
        int16_t previous = take.ReadSample(viewFrom, c);
        int px = area.left, py = area.SampleY(c, previous);
        // A 64-bit counter ends the loop even when lastFrame is the largest 32-bit number.
        for (uint64_t f = firstFrame; f <= lastFrame; ++f) {
            const int16_t s = take.ReadSample(uint32_t(f), c);
            const int x = area.left + int((double(f) - viewFrom) * xPerFrame);
            const int y = area.SampleY(c, s);
            sink.Line(px, py, x, y, fullScale(c, s) || fullScale(c, previous) ? TPen::Clip : TPen::Black);
            px = x;
            py = y;
            previous = s;
        }
    }
}

enum class TGiveWay { Continue, Repaint, Abort, Halted };

TGiveWay GiveWay(TSample& take, const TWaveformDisplay& display, TWaveformSink& sink) {
    if (take.Services().PumpOne(take.TakeNumber())) return TGiveWay::Halted;
    if (sink.RepaintRequested()) return TGiveWay::Repaint;
    if (display.abortRequest) return TGiveWay::Abort;
    return TGiveWay::Continue;
}

}  // namespace

bool ReachesFullScale(const TPcmFormat& format, const TFrameExtremes& extremes, int channel) {
    const int16_t top = format.BytesPerSample() == 1 ? 32512 : 32767;
    return !extremes.Empty(channel) && (extremes.min[channel] == -32768 || extremes.max[channel] >= top);
}

void TWaveformDisplay::Allocate(TMessages& messages, int channels, int screenWidth) {
    const size_t bytes = size_t(std::max(channels, 0)) * size_t(std::max(screenWidth, 0)) * kEntryBytes;
    cache.clear();
    cache.shrink_to_fit();
    try {
        cache.assign(bytes, 0);
    } catch (const std::exception&) {
        messages.ErrorBox("Cannot allocate memory.", "");
    }
}

// The count is derived from the cache size, so channels must be the number given to Allocate: 2
// channels × 1920 columns take 15360 bytes, which read as 1 channel would give 3840 columns.
uint32_t TWaveformDisplay::Columns(int channels) const {
    return channels > 0 ? uint32_t(cache.size() / (size_t(channels) * kEntryBytes)) : 0;
}

TFrameExtremes TWaveformDisplay::Column(uint32_t column, int channels) const {
    TFrameExtremes e;
    // Entries are spaced by the take's full channel count, though only the first two channels are
    // kept. The column must be below Columns(channels), as nothing checks it here.
    const uint8_t* entry = cache.data() + size_t(column) * size_t(channels) * kEntryBytes;
    for (int c = 0; c < std::min(channels, kMaxChannels); ++c, entry += kEntryBytes) {
        e.min[c] = int16_t(uint16_t(GetLe16(entry) - 32767));
        e.max[c] = int16_t(uint16_t(GetLe16(entry + 2) - 32767));
    }
    return e;
}

void TWaveformDisplay::SetColumn(uint32_t column, int channels, const TFrameExtremes& extremes) {
    uint8_t* entry = cache.data() + size_t(column) * size_t(channels) * kEntryBytes;
    for (int c = 0; c < std::min(channels, kMaxChannels); ++c, entry += kEntryBytes) {
        // The offset wraps modulo 65536 and Column undoes it exactly: −32768 is stored as 65535
        // and comes back as −32768.
        PutLe16(entry, uint16_t(int32_t(extremes.min[c]) + 32767));
        PutLe16(entry + 2, uint16_t(int32_t(extremes.max[c]) + 32767));
    }
}

bool ComputeAndDrawWaveform(TSample& take, TWaveformDisplay& display, TWaveformSink& sink, uint32_t viewFrom,
                            uint32_t viewLength, uint32_t firstFrame, uint32_t lastFrame, const TWaveArea& area) {
    const int stored = take.Format().channels;
    const uint32_t columns = display.Columns(stored);
    const int channels = std::min(stored, kMaxChannels);
    if (columns == 0 || viewLength == 0 || !take.Store().Open()) return true;

    take.PushActivity(kActivityReading);
    display.computing = true;
    take.Services().TakeStateChanged();

    auto finish = [&] {
        take.PopActivity();
        take.Store().Close();
        display.redrawAll = false;
        display.computing = false;
    };
    if (viewLength < columns) {
        DrawDirect(take, sink, viewFrom, viewLength, firstFrame, lastFrame, area, channels);
        finish();
        return true;
    }

    auto columnOf = [&](uint32_t frame) {
        const uint64_t offset = frame > viewFrom ? frame - viewFrom : 0;
        return uint32_t(std::min<uint64_t>(offset * columns / viewLength, columns));
    };
    auto firstFrameOf = [&](uint32_t k) { return uint32_t(viewFrom + uint64_t(viewLength) * k / columns); };
    const uint32_t k1 = columnOf(firstFrame), k2 = columnOf(lastFrame);
    bool complete = true;
    for (uint32_t k = k1; k < k2; ++k) {
        TFrameExtremes e;
        if (!take.Extremes().Extremes(firstFrameOf(k), firstFrameOf(k + 1), e)) complete = false;
        display.SetColumn(k, stored, e);
        const TFrameExtremes left = k > 0 ? display.Column(k - 1, stored) : TFrameExtremes{};
        const int x = ColumnX(area, k, columns);
        for (int c = 0; c < channels; ++c) {
            DrawColumn(sink, area, take.Format(), c, x, e, left);

            const TGiveWay way = GiveWay(take, display, sink);
            if (way == TGiveWay::Continue) continue;
            if (way == TGiveWay::Repaint)
                sink.InvalidateArea(area.left, area.top, area.left + area.width,
                                    area.top + 2 * area.channelHeight + area.gap);
            if (way == TGiveWay::Abort) display.abortRequest = false;
            display.computing = false;
            display.redrawAll = true;
            take.Store().Close();
            // A halt request pops the activity itself.
            if (way != TGiveWay::Halted) take.PopActivity();
            return true;
        }
    }
    finish();
    return !complete;
}

void DrawWaveformFromCache(const TSample& take, const TWaveformDisplay& display, TDrawSink& sink,
                           const TWaveArea& area) {
    const int stored = take.Format().channels;
    const uint32_t columns = display.Columns(stored);
    // Starts without a neighbour, as column 0 does in the computation, so both ways give the same
    // lines.
    TFrameExtremes left;
    for (uint32_t j = 0; j < columns; ++j) {
        const TFrameExtremes column = display.Column(j, stored);
        for (int c = 0; c < std::min(stored, kMaxChannels); ++c)
            DrawColumn(sink, area, take.Format(), c, ColumnX(area, j, columns), column, left);
        left = column;
    }
}
