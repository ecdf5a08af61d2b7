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
    // At most five digits keep the number well within a long. regex_match needs the whole name to
    // fit, so DATA12.TMP gives 12 and DATA12.TMP.bak gives -1.
    static const std::regex name("DATA([0-9]{1,5})\\.TMP");
    std::smatch match;
    const std::string file = path.filename().string();
    return std::regex_match(file, match, name) ? std::strtol(match[1].str().c_str(), nullptr, 10) : -1;
}

// Whether a live take holds the file: its lock cannot be taken.
bool HeldByALiveTake(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened counts as held, so the search passes over it.
    if (fd < 0) return true;
    // LOCK_NB makes the test return at once instead of waiting for the holder. A lock won here
    // goes away with the close below.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The format in the file's first 44 bytes, as every take writes them.
bool ReadTakeFormat(const fs::path& path, TPcmFormat& format) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t header[kWaveHeaderBytes];
    // A file shorter than the header gives a short read and is refused like a wrong header.
    const bool read = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    if (!read || GetLe32(header) != FourCC("RIFF") || GetLe32(header + 8) != FourCC("WAVE") ||
        GetLe32(header + 12) != FourCC("fmt ") || GetLe32(header + 36) != FourCC("data"))
        return false;
    format = TPcmFormat::FromBytes(header + 20);
    return IsUsableTakeFormat(format);
}

// A record of the state file with its file named in the take's directory, or
// none when the record is incomplete or its file is not a plain name there
// holding all the record's bytes.
std::optional<TUndoRecord> ListedRecord(const TOrphanTake& orphan, const TTakeStateData::TUndo& listed) {
    // An incomplete record lacks some of its saved bytes, so applying it could not bring the old
    // samples back.
    if (!listed.complete) return std::nullopt;
    TUndoRecord record = listed.record;
    // A record without a file is usable when it saved no bytes, as for an operation that only
    // added frames.
    if (record.file.empty()) {
        if (record.bytes != 0) return std::nullopt;
        return record;
    }
    // Comparing with the bare file name refuses a record whose path has a directory part, so a
    // state file can only lead to files beside the take.
    const fs::path name = record.file.filename();
    if (name != record.file) return std::nullopt;
    record.file = orphan.path.parent_path() / name;
    if (!FileExists(record.file) || FileSizeOf(record.file) != record.bytes) return std::nullopt;
    return record;
}

// The listed records with their files, or none when one is not usable.
std::optional<std::vector<TUndoRecord>> ListedRecords(const TOrphanTake& orphan,
                                                      const std::vector<TTakeStateData::TUndo>& listed) {
    std::vector<TUndoRecord> records;
    // One unusable record rejects the whole list, because the records are steps that build on one
    // another.
    for (const TTakeStateData::TUndo& undo : listed) {
        std::optional<TUndoRecord> record = ListedRecord(orphan, undo);
        if (!record) return std::nullopt;
        records.push_back(std::move(*record));
    }
    return records;
}

}  // namespace

std::string TOrphanTake::Name() const {
    return hasState && !state.source.empty() ? state.source.filename().string() : "New take";
}

std::optional<TUndoRecord> TOrphanTake::UndoBeforeInterruption() const {
    // Both are needed: the name of the operation under way and the record that was begun for it.
    if (state.running.empty() || !state.pending) return std::nullopt;
    std::optional<TUndoRecord> record = ListedRecord(*this, *state.pending);
    // The running name is cut to kNameCharacters before the comparison, so a longer name still
    // matches a record that holds the cut form. CompleteInterrupted then works out the values that
    // were not known when the record was written.
    if (!record || record->name != state.running.substr(0, TUndoStore::kNameCharacters) ||
        !record->CompleteInterrupted(frames))
        return std::nullopt;
    return record;
}

std::vector<TOrphanTake> FindOrphanTakes(const fs::path& directory) {
    std::vector<TOrphanTake> found;
    std::error_code ec;
    // With the error code given, a directory that cannot be opened yields no entries, and the
    // result is empty.
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        const long number = TakeNumberOf(entry.path());
        if (number < 0 || !entry.is_regular_file(ec) || HeldByALiveTake(entry.path())) continue;
        TOrphanTake orphan;
        orphan.path = entry.path();
        orphan.number = number;
        if (!ReadTakeFormat(orphan.path, orphan.format)) continue;
        const uint64_t size = FileSizeOf(orphan.path);
        // A partial frame at the end is not counted. With 4 bytes a frame, a file of 1050 bytes
        // holds (1050 - 44) / 4 = 251 frames and two bytes left over. A file with nothing after
        // the header has 0 frames.
        orphan.frames = size > kWaveHeaderBytes ? uint32_t((size - kWaveHeaderBytes) / orphan.format.blockAlign) : 0;
        orphan.hasState = ReadTakeState(TTakeState::PathFor(directory, int16_t(number)), orphan.state);
        found.push_back(std::move(orphan));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return found;
}

bool RepairOrphanTake(TMessages& messages, const TOrphanTake& orphan) {
    const uint32_t bytes = orphan.frames * orphan.format.blockAlign;
    return ChangeFileSize(orphan.path, uint64_t(bytes) + kWaveHeaderBytes) &&
           WriteWaveHeader(messages, orphan.path, orphan.format, bytes);
}

bool RestoreStateBeforeInterruption(TSample& take, const TOrphanTake& orphan, TStatusLine* status) {
    const std::optional<TUndoRecord> record = orphan.UndoBeforeInterruption();
    // No inverse is asked for, so this step saves no undo data of its own, and without a usable
    // record the take is not touched.
    return record && ApplyUndoRecord(take, *record, nullptr, nullptr, "Undoing", status) == TApplyResult::Done;
}

TRecoveredHistory RecoveredHistory(const TOrphanTake& orphan, bool before) {
    const TTakeStateData& state = orphan.state;
    std::optional<std::vector<TUndoRecord>> undo = ListedRecords(orphan, state.undo);
    std::optional<std::vector<TUndoRecord>> redo = ListedRecords(orphan, state.redo);
    // A record begun outside any operation that the state file names: what it did is not known.
    if (!orphan.hasState || !undo || !redo || (state.running.empty() && state.pending)) return {};
    // The length the newest record leads back from.
    uint32_t length = orphan.frames;
    if (!state.running.empty()) {
        const std::optional<TUndoRecord> interrupted = orphan.UndoBeforeInterruption();
        if (!interrupted) return {};
        // With before set, the interrupted operation has been taken back, so the older records
        // must fit the length it started from. Otherwise its record joins the list as the newest
        // step.
        if (before) length = interrupted->lengthBack;
        else undo->push_back(*interrupted);
        redo->clear();
    }
    // A record applies to a take of exactly lengthNow frames. If the newest one says 900 and the
    // take holds 1000, its offsets would point at the wrong samples, so no history is returned at
    // all. An empty list fits any length.
    const auto leadsBack = [length](const std::vector<TUndoRecord>& records) {
        return records.empty() || records.back().lengthNow == length;
    };
    if (!leadsBack(*undo) || !leadsBack(*redo)) return {};
    return {std::move(*undo), std::move(*redo)};
}

void DiscardOrphanTake(const TOrphanTake& orphan) {
    std::error_code ignored;
    const fs::path dir = orphan.path.parent_path();
    fs::remove(orphan.path, ignored);
    // The history's files: "undo<n>-<k>.tmp".
    const std::regex undoFile("undo" + std::to_string(orphan.number) + "-[0-9]+\\.tmp");
    // The names are gathered first, so that the directory does not change while it is being read.
    std::vector<fs::path> undoFiles;
    for (const auto& entry : fs::directory_iterator(dir, ignored))
        if (std::regex_match(entry.path().filename().string(), undoFile)) undoFiles.push_back(entry.path());
    for (const fs::path& file : undoFiles) fs::remove(file, ignored);
    const fs::path state = TTakeState::PathFor(dir, int16_t(orphan.number));
    fs::remove(state, ignored);
    // A crash between writing the new state file and renaming it leaves this one behind.
    fs::remove(state.string() + ".new", ignored);
    for (const fs::path& summary : TExtremesSummary::Paths(dir, int16_t(orphan.number))) fs::remove(summary, ignored);
}

void SettleTakeAtExit(TSample& take, TUndoStore& undo) {
    // A recovered take makes its summary afresh.
    take.Extremes().RemoveFiles();
    // An operation still running counts even when the take is not marked as modified, since its
    // samples may be half changed.
    if (take.IsModified() || !take.State().Data().running.empty()) {
        take.KeepForRecovery();
        undo.Keep();
        return;
    }
    std::error_code ignored;
    // With direct editing the store's path is the file being edited itself, so it must stay.
    if (!take.Store().DirectEdit()) fs::remove(take.Store().Path(), ignored);
    undo.Reset();
    take.State().Detach();
}
