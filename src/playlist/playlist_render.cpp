#include "playlist_render.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/app_context.h"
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

bool IsSourceFile(const std::filesystem::path& path, const TSample& take) {
    std::error_code ec;
    return std::filesystem::equivalent(path, take.Store().Path(), ec);
}

}  // namespace

bool Render(const TPlayList& list, TSample& take, const std::filesystem::path& path) {
    if (IsSourceFile(path, take)) {
        Context().ErrorBox("Cannot overwrite the source file", "");
        return false;
    }
    std::vector<TRenderPiece> pieces;
    uint64_t dataBytes = 0;
    for (int i = 0; i < list.Count(); ++i) {
        pieces.push_back(PieceOf(*list.ElementAt(i), take));
        dataBytes += pieces.back().bytes * uint64_t(pieces.back().repeats);
        if (!CheckWaveDataBytes(dataBytes)) return false;
    }

    TReplacementFile out(path);
    if (!out.Create()) return false;
    const uint8_t silence = take.Format().BytesPerSample() == 1 ? 128 : 0;
    int64_t pos = kWaveHeaderBytes;
    for (const TRenderPiece& piece : pieces) {
        for (int32_t k = 0; piece.bytes > 0 && k < piece.repeats; ++k) {
            const int64_t bytes = int64_t(piece.bytes);
            const bool written =
                piece.silence ? WriteFileRun(out.Path(), pos, bytes, silence, nullptr, "")
                              : CopyFileRange(out.Path(), take.Store().Path(), pos, piece.sourceOffset, bytes, nullptr, "");
            if (!written) return false;
            pos += bytes;
        }
    }
    return WriteWaveHeader(out.Path(), take.Format(), uint32_t(dataBytes)) && out.Commit();
}
