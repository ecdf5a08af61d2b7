#include "playlist_render.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/app_context.h"
#include "core/file_checks.h"
#include "core/file_transfer.h"
#include "core/sample.h"
#include "core/wave_header.h"
#include "playlist.h"

namespace {

// What one element adds to the rendered data: bytes of the take's file from
// sourceOffset (silence when there is none), repeats times.
struct TRenderPiece {
    bool silence = false;
    int64_t sourceOffset = 0;
    uint64_t bytes = 0;
    int32_t repeats = 0;
};

TRenderPiece PieceOf(const TPlayListElement& element, const TSample& take) {
    const uint32_t frameBytes = take.BlockAlign();
    if (const auto* segment = dynamic_cast<const TSegment*>(&element)) {
        const uint32_t to = std::min(segment->To(), take.Length());
        const uint32_t from = std::min(segment->From(), to);
        return {false, int64_t(kWaveHeaderBytes) + int64_t(from) * frameBytes, uint64_t(to - from) * frameBytes,
                std::max<int32_t>(segment->Loops(), 0)};
    }
    if (const auto* pause = dynamic_cast<const TPause*>(&element)) {
        const uint64_t frames = uint64_t(std::max(pause->Delay(), 0)) * take.Format().samplesPerSec / 1000;
        return {true, 0, frames * frameBytes, 1};
    }
    return {};
}

// Writes the piece at pos: the first pass from the take's file, each further
// doubling from the passes already written, so that a stretch looped many
// times costs a few copies, not one per loop.
bool WritePiece(const TRenderPiece& piece, const TFileRef& out, uint64_t pos, const TSample& take,
                TSourceFile& takeFile) {
    const uint64_t total = piece.bytes * uint64_t(piece.repeats);
    if (piece.silence)
        return WriteFileRun(take.Services(), out, pos, total, take.Format().BytesPerSample() == 1 ? 128 : 0, nullptr,
                            "");
    if (takeFile.Ref().fd < 0 && !takeFile.Open(take.Services(), take.Store().Path())) return false;
    if (!CopyFileRange(take.Services(), out, takeFile.Ref(), pos, take.Store().FileOffset(uint32_t(piece.sourceOffset)),
                       int64_t(piece.bytes), nullptr, ""))
        return false;
    for (uint64_t done = piece.bytes; done < total;) {
        const uint64_t n = std::min(done, total - done);
        if (!CopyFileRange(take.Services(), out, out, pos + done, pos, int64_t(n), nullptr, "")) return false;
        done += n;
    }
    return true;
}

}  // namespace

bool Render(const TPlayList& list, TSample& take, const std::filesystem::path& path) {
    if (OverwritesSource(take.Services(), path, {take.Store().Path(), take.SourcePath()})) return false;
    std::vector<TRenderPiece> pieces;
    uint64_t dataBytes = 0;
    for (int i = 0; i < list.Count(); ++i) {
        pieces.push_back(PieceOf(*list.ElementAt(i), take));
        dataBytes += pieces.back().bytes * uint64_t(pieces.back().repeats);
        if (!CheckWaveDataBytes(take.Services(), dataBytes)) return false;
    }

    TReplacementFile out(take.Services(), path);
    if (!out.Create()) return false;
    TSourceFile takeFile;  // opened at the first segment
    uint64_t pos = kWaveHeaderBytes;
    for (const TRenderPiece& piece : pieces) {
        if (piece.bytes == 0 || piece.repeats == 0) continue;
        if (!WritePiece(piece, out.File(), pos, take, takeFile)) return false;
        pos += piece.bytes * uint64_t(piece.repeats);
    }
    return WriteWaveHeader(take.Services(), out.Path(), take.Format(), uint32_t(dataBytes)) && out.Commit();
}
