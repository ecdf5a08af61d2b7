#include "waveform_cache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "core/app_context.h"
#include "core/program_random.h"
#include "core/sample.h"

namespace {

constexpr uint32_t kMaxProbingFrames = 1200;  // frames per column up to which columns are probed
constexpr uint32_t kProbes = 10;
constexpr uint32_t kBlockFrames = 100;
constexpr uint32_t kEntryBytes = 4;  // per column and channel: min + 32767, max + 32767 (uint16 each)
constexpr int kMaxChannels = 2;

// A uniformly drawn integer 0 … m − 1 from the program's one pseudo-random sequence.
uint32_t RandomBelow(uint32_t m) { return uint32_t(int64_t(ProgramRandom()) * m / 32767); }

int Trunc(double v) { return int(std::trunc(v)); }

struct TRunning {
    std::array<int16_t, kMaxChannels> min{32767, 32767};
    std::array<int16_t, kMaxChannels> max{-32768, -32768};
    void Add(int c, int16_t s) {
        min[c] = std::min(min[c], s);
        max[c] = std::max(max[c], s);
    }
};

// One read of the 100 frames from f; frames past the take's end count as silence.
void ScanBlock(TSample& take, uint32_t f, int channels, TRunning& running) {
    const TPcmFormat& format = take.Format();
    const uint32_t frameBytes = uint32_t(format.channels) * format.BytesPerSample();
    std::array<uint8_t, kBlockFrames * kMaxChannels * 2> block;
    uint32_t inside = f < take.Length() ? std::min(kBlockFrames, take.Length() - f) : 0;
    if (inside > 0 && !take.Store().ReadBlock(take.FrameOffset(f), block.data(), inside * frameBytes)) inside = 0;
    for (uint32_t i = 0; i < inside; ++i)
        for (int c = 0; c < channels; ++c) running.Add(c, TSample::ReadImageSample(format, block.data(), i, c));
    if (inside < kBlockFrames)
        for (int c = 0; c < channels; ++c) running.Add(c, 0);
}

void StoreEntry(uint8_t* entry, int16_t min, int16_t max) {
    PutLe16(entry, uint16_t(int32_t(min) + 32767));
    PutLe16(entry + 2, uint16_t(int32_t(max) + 32767));
}

int16_t EntryValue(const uint8_t* word) { return int16_t(uint16_t(GetLe16(word) - 32767)); }

void DrawColumn(TDrawSink& sink, const TWaveArea& area, int channel, int x, int16_t min, int16_t max) {
    sink.Line(x, area.SampleY(channel, max), x, area.SampleY(channel, min) + 1, TPen::Black);
}

void DrawDirect(TSample& take, TDrawSink& sink, uint32_t viewFrom, uint32_t viewLength, uint32_t firstFrame,
                uint32_t lastFrame, const TWaveArea& area, int channels) {
    const double xPerFrame = double(area.width) / viewLength;
    for (int c = 0; c < channels; ++c) {
        int px = area.left, py = area.SampleY(c, take.ReadSample(viewFrom, c));
        for (uint64_t f = firstFrame; f <= lastFrame; ++f) {
            const int x = area.left + Trunc((double(f) - viewFrom) * xPerFrame);
            const int y = area.SampleY(c, take.ReadSample(uint32_t(f), c));
            sink.Line(px, py, x, y, TPen::Black);
            px = x;
            py = y;
        }
    }
}

enum class TGiveWay { Continue, Repaint, Abort, Halted };

TGiveWay GiveWay(TSample& take, const TWaveformDisplay& display, TWaveformSink& sink) {
    if (Context().PumpOne(take.TakeNumber())) return TGiveWay::Halted;
    if (sink.RepaintRequested()) return TGiveWay::Repaint;
    if (display.abortRequest) return TGiveWay::Abort;
    return TGiveWay::Continue;
}

}  // namespace

TWaveformMode ChooseWaveformMode(uint32_t viewLength, uint32_t columns) {
    const uint32_t fpp = columns ? viewLength / columns : 0;
    if (fpp == 0) return TWaveformMode::Direct;
    return fpp > kMaxProbingFrames ? TWaveformMode::Sampled : TWaveformMode::Probing;
}

void TWaveformDisplay::Allocate(int channels, int screenWidth) {
    const size_t bytes = size_t(std::max(channels, 0)) * size_t(std::max(screenWidth, 0)) * kEntryBytes;
    cache.clear();
    cache.shrink_to_fit();
    try {
        cache.assign(bytes, 0);
    } catch (const std::exception&) {
        Context().ErrorBox("Cannot allocate memory.", "");
    }
}

uint32_t TWaveformDisplay::Columns(int channels) const {
    return channels > 0 ? uint32_t(cache.size() / (size_t(channels) * kEntryBytes)) : 0;
}

bool ComputeAndDrawWaveform(TSample& take, TWaveformDisplay& display, TWaveformSink& sink, uint32_t viewFrom,
                            uint32_t viewLength, uint32_t firstFrame, uint32_t lastFrame, const TWaveArea& area) {
    const uint32_t columns = display.Columns(take.Format().channels);
    const int channels = std::min<int>(take.Format().channels, kMaxChannels);
    if (columns == 0 || viewLength == 0 || !take.Store().Open()) return true;
    uint8_t* cache = display.cache.data();
    const uint32_t fpp = viewLength / columns;
    const TWaveformMode mode = ChooseWaveformMode(viewLength, columns);

    take.PushActivity(kActivityReading);
    display.computing = true;
    Context().TakeStateChanged();

    auto finish = [&] {
        take.PopActivity();
        take.Store().Close();
        display.redrawAll = false;
        display.computing = false;
    };
    if (mode == TWaveformMode::Direct) {
        DrawDirect(take, sink, viewFrom, viewLength, firstFrame, lastFrame, area, channels);
        finish();
        return true;
    }

    const double columnsPerFrame = double(columns) / viewLength;
    const double framesPerColumn = double(viewLength) / columns;
    const double xPerFrame = double(area.width) / viewLength;
    auto columnOf = [&](uint32_t frame) {
        const double k = std::trunc(columnsPerFrame * (double(frame) - viewFrom));
        return uint32_t(std::clamp(k, 0.0, double(columns)));
    };
    auto firstFrameOf = [&](uint32_t k) { return uint32_t(std::trunc(framesPerColumn * k + viewFrom)); };
    const uint32_t k1 = columnOf(firstFrame), k2 = columnOf(lastFrame);
    const uint32_t probes = std::min(fpp, kProbes);

    TRunning running;
    for (uint32_t k = k1; k < k2; ++k) {
        const uint32_t f = firstFrameOf(k);
        if (mode == TWaveformMode::Sampled) {
            // Each column starts from the previous one's range turned inside out,
            // so that its line reaches at least to that range.
            if (k > k1) std::swap(running.min, running.max);
            ScanBlock(take, f, channels, running);
        }
        const int x = area.left + Trunc(double(f - viewFrom) * xPerFrame);
        for (int c = 0; c < channels; ++c) {
            int16_t min, max;
            if (mode == TWaveformMode::Probing) {
                TRunning probe;
                probe.Add(c, take.ReadSample(f, c));
                for (uint32_t i = 1; i < probes; ++i) probe.Add(c, take.ReadSample(f + RandomBelow(fpp), c));
                probe.Add(c, take.ReadSample(firstFrameOf(k + 1), c));
                min = probe.min[c];
                max = probe.max[c];
            } else {
                min = running.min[c];
                max = running.max[c];
            }
            DrawColumn(sink, area, c, x, min, max);
            StoreEntry(cache + (size_t(k) * take.Format().channels + c) * kEntryBytes, min, max);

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
    return false;
}

void DrawWaveformFromCache(const TSample& take, const TWaveformDisplay& display, TDrawSink& sink,
                           const TWaveArea& area) {
    const int channels = take.Format().channels;
    const uint32_t columns = display.Columns(channels);
    const uint8_t* cache = display.cache.data();
    const double xPerColumn = columns ? double(area.width) / columns : 0;
    for (uint32_t j = 0; j < columns; ++j) {
        const int x = Trunc(xPerColumn * j + area.left);
        for (int c = 0; c < std::min(channels, kMaxChannels); ++c) {
            const uint8_t* entry = cache + (size_t(j) * channels + c) * kEntryBytes;
            DrawColumn(sink, area, c, x, EntryValue(entry), EntryValue(entry + 2));
        }
    }
}
