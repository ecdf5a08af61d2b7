#include "take_recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "extremes_summary.h"
#include "file_transfer.h"
#include "riff_file.h"
#include "sample.h"
#include "undo_store.h"
#include "wave_header.h"

namespace fs = std::filesystem;

namespace {

// The take number of "DATA<n>.TMP", or -1.
long TakeNumberOf(const fs::path& path) {
    static const std::regex name("DATA([0-9]{1,5})\\.TMP");
    std::smatch match;
    const std::string file = path.filename().string();
    return std::regex_match(file, match, name) ? std::strtol(match[1].str().c_str(), nullptr, 10) : -1;
}

// Whether a live take holds the file: its lock cannot be taken.
bool HeldByALiveTake(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The format in the file's first 44 bytes, as every take writes them.
bool ReadTakeFormat(const fs::path& path, TPcmFormat& format) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t header[kWaveHeaderBytes];
    const bool read = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    if (!read || GetLe32(header) != FourCC("RIFF") || GetLe32(header + 8) != FourCC("WAVE") ||
        GetLe32(header + 12) != FourCC("fmt ") || GetLe32(header + 36) != FourCC("data"))
        return false;
    format = TPcmFormat::FromBytes(header + 20);
    return IsUsableTakeFormat(format);
}

// An undo file named by a state file: a plain name in the take's directory.
fs::path UndoFileOf(const TOrphanTake& orphan, const TTakeStateData::TUndo& undo) {
    const fs::path name = fs::path(undo.file).filename();
    return name.empty() || name != fs::path(undo.file) ? fs::path() : orphan.path.parent_path() / name;
}

}  // namespace

std::string TOrphanTake::Name() const {
    return hasState && !state.source.empty() ? state.source.filename().string() : "New take";
}

const TTakeStateData::TUndo* TOrphanTake::UndoBeforeInterruption() const {
    if (state.running.empty() || state.undo.empty()) return nullptr;
    const TTakeStateData::TUndo& last = state.undo.back();
    const TUndoRecord& record = last.record;
    if (!last.complete || !record.RestoresAnyInterruption() ||
        record.name != state.running.substr(0, TUndoStore::kNameCharacters))
        return nullptr;
    const fs::path file = UndoFileOf(*this, last);
    if (file.empty() || uint64_t(FileSizeOf(file)) != uint64_t(record.length) * format.blockAlign) return nullptr;
    // Whole tails set the length they give back; a record in place must lie inside the take.
    if (!record.wholeTail && uint64_t(record.from) + record.length > frames) return nullptr;
    return &last;
}

std::vector<TOrphanTake> FindOrphanTakes(const fs::path& directory) {
    std::vector<TOrphanTake> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        const long number = TakeNumberOf(entry.path());
        if (number < 0 || !entry.is_regular_file(ec) || HeldByALiveTake(entry.path())) continue;
        TOrphanTake orphan;
        orphan.path = entry.path();
        orphan.number = number;
        if (!ReadTakeFormat(orphan.path, orphan.format)) continue;
        const uint64_t size = FileSizeOf(orphan.path);
        orphan.frames = size > kWaveHeaderBytes ? uint32_t((size - kWaveHeaderBytes) / orphan.format.blockAlign) : 0;
        orphan.hasState = ReadTakeState(TTakeState::PathFor(directory, int16_t(number)), orphan.state);
        found.push_back(std::move(orphan));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return found;
}

bool RepairOrphanTake(const TOrphanTake& orphan) {
    const uint32_t bytes = orphan.frames * orphan.format.blockAlign;
    return ChangeFileSize(orphan.path, uint64_t(bytes) + kWaveHeaderBytes) &&
           WriteWaveHeader(orphan.path, orphan.format, bytes);
}

bool RestoreStateBeforeInterruption(TSample& take, const TOrphanTake& orphan, TStatusLine* status) {
    const TTakeStateData::TUndo* undo = orphan.UndoBeforeInterruption();
    return undo && ApplyUndoRecord(take, undo->record, UndoFileOf(orphan, *undo), status);
}

void DiscardOrphanTake(const TOrphanTake& orphan) {
    std::error_code ignored;
    const fs::path dir = orphan.path.parent_path();
    fs::remove(orphan.path, ignored);
    fs::remove(dir / ("undo" + std::to_string(orphan.number) + ".tmp"), ignored);
    for (const TTakeStateData::TUndo& undo : orphan.state.undo) {
        const fs::path file = UndoFileOf(orphan, undo);
        if (!file.empty()) fs::remove(file, ignored);
    }
    const fs::path state = TTakeState::PathFor(dir, int16_t(orphan.number));
    fs::remove(state, ignored);
    fs::remove(state.string() + ".new", ignored);
    for (const fs::path& summary : TExtremesSummary::Paths(dir, int16_t(orphan.number))) fs::remove(summary, ignored);
}

void SettleTakeAtExit(TSample& take, TUndoStore& undo) {
    // A recovered take makes its summary afresh.
    take.Extremes().RemoveFiles();
    if (take.IsModified() || !take.State().Data().running.empty()) {
        take.KeepForRecovery();
        undo.Keep();
        return;
    }
    std::error_code ignored;
    if (!take.Store().DirectEdit()) fs::remove(take.Store().Path(), ignored);
    fs::remove(undo.Path(), ignored);
    take.State().Detach();
}
