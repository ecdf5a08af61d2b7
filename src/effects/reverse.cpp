#include <algorithm>
#include <vector>

#include "core/data_store.h"
#include "core/pump_interval.h"
#include "effect_runner.h"
#include "effect_target.h"
#include "level.h"

namespace {

// Reverse works in rounds: a round reads a stretch of one store window at
// each end of the range and writes both back mirrored while the next round is
// read, so that reads and writes keep to their own cache windows.
struct TReverseRound {
    uint32_t q0 = 0;         // first swap of the round
    uint32_t n = 0;          // swaps in the round
    uint32_t backStart = 0;  // first frame of the mirrored stretch
    std::vector<int16_t> front, back;
};

template <class TFrame>
void WriteRound(TFrame& frame, const TChannelList& channels, uint32_t start, const TReverseRound& r) {
    WriteChannels(frame, channels, start + r.q0, r.n, r.back.data(), true);
    WriteChannels(frame, channels, r.backStart, r.n, r.front.data(), true);
}

// The progress points (q a multiple of kPumpFrames) come while a round is read. A
// halt there still writes the round read before it, so every round is
// either complete or untouched.
template <class TFrame>
bool ReverseRange(TFrame& frame) {
    if (!frame.Begin()) return false;
    const TChannelList channels(frame);
    const int nc = channels.count;
    const uint32_t start = frame.From();
    const uint32_t len = frame.To() - start;
    const uint32_t half = len / 2;
    const uint32_t size = TDataStore::kWindowBytes / frame.BlockAlign();
    TReverseRound rounds[2];
    for (TReverseRound& r : rounds) r.front.resize(size_t(size) * nc), r.back.resize(size_t(size) * nc);
    bool pending = false;
    int next = 0;
    for (uint32_t q0 = 0; q0 < half; q0 += size) {
        TReverseRound& r = rounds[next];
        r.q0 = q0;
        r.n = std::min(size, half - q0);
        r.backStart = start + len - q0 - r.n;
        bool halted = false;
        for (uint32_t j = 0; j < r.n && !halted;) {
            const uint32_t q = q0 + j;
            if (q % kPumpFrames != 0) {
                // Up to the next progress point, through the store's window.
                const uint32_t m = std::min(r.n - j, kPumpFrames - q % kPumpFrames);
                ReadChannels(frame, channels, start + q, m, &r.front[size_t(j) * nc]);
                j += m;
                continue;
            }
            for (int k = 0; k < nc; ++k) r.front[size_t(j) * nc + k] = frame.ReadSample(start + q, channels.channel[k]);
            frame.ShowProgress(q, half);
            halted = frame.Progress().HaltRequested();
            ++j;
        }
        if (!halted) ReadChannels(frame, channels, r.backStart, r.n, r.back.data());
        if (pending) WriteRound(frame, channels, start, rounds[1 - next]);
        if (halted) return false;
        pending = true;
        next = 1 - next;
    }
    if (pending) WriteRound(frame, channels, start, rounds[1 - next]);
    frame.Finish();
    return true;
}

}  // namespace

bool Reverse(TEffectTarget target, TProgressToken& progress) {
    return target.Run(progress, "Reversing", [](auto& frame) { return ReverseRange(frame); });
}

namespace {

bool RunReverse(TSample& take, TProgressToken& progress) { return Reverse(take, progress); }

}  // namespace

constinit const TEffectDescriptor kReverseEffect = {
    .name = "reverse",
    .undoName = "Reverse",
    .command = TCommand::Reverse,
    .fromOptions = [](const TEffectValues&, TSample&, TPreparedEffect& out, std::string&) {
        return Ready(out, RunReverse);
    },
    .fromSettings = [](const TEffectParameters&, TSample&, TPreparedEffect& out) { return Ready(out, RunReverse); },
};
