#include "undo_store.h"

#include <cmath>

#include "app_context.h"
#include "file_transfer.h"
#include "sample.h"

TUndoStore::TUndoStore(const std::filesystem::path& directory, int16_t takeNumber, TSample& take, TStatusLine* status,
                       bool enabled)
    : take_(take), status_(status), path_(directory / ("undo" + std::to_string(takeNumber) + ".tmp")),
      removal_(path_), enabled_(enabled) {}

// The take may be gone already: only the file goes.
TUndoStore::~TUndoStore() {
    if (enabled_ && !kept_) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

void TUndoStore::Reset() {
    if (enabled_) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    available_ = false;
    take_.State().SetUndo({});
}

void TUndoStore::SetEnabled(bool enabled) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    available_ = false;
    enabled_ = enabled;
    take_.State().SetUndo({});
}

void TUndoStore::ListRecord(bool complete) {
    take_.State().SetUndo({{record_, path_.filename().string(), complete}});
}

void TUndoStore::Record(const std::string& name, uint32_t from, uint32_t length, float factor) {
    if (length == 0) return;
    record_ = TUndoRecord{};
    record_.name = name.substr(0, kNameCharacters);
    record_.from = from;
    record_.length = length;
    record_.factor = factor;
    record_.selection = take_.ChannelSelection();
    if (!enabled_) return;
    const uint64_t blockAlign = take_.BlockAlign();
    if (DiskFree(path_.parent_path()) < uint64_t(length) * blockAlign + 44) {
        Context().ErrorBox("Not enough space to store undo data", "");
        available_ = false;
        take_.State().SetUndo({});
        return;
    }
    Reset();
    if (factor == kInserted) {
        available_ = true;
        ListRecord(true);
        return;
    }
    // An operation that changes lengths keeps everything from the range on
    // when only one channel moves, or when the range runs to the end anyway:
    // undo then sets the length and copies the bytes back, which also gives
    // back a take whose operation was cut short.
    const bool oneChannel = take_.Format().channels == 2 && record_.selection != 3;
    record_.wholeTail = factor != kInPlace && (oneChannel || uint64_t(from) + length >= take_.Length());
    if (record_.wholeTail) {
        record_.length = take_.Length() - from;
        record_.factor = kInPlace;
    }
    ListRecord(false);
    available_ = CopyFileRange(path_, take_.Store().Path(), 0, take_.FrameOffset(from),
                               int64_t(record_.length) * blockAlign, status_, "Storing undo data (press escape to cancel) ");
    if (available_) ListRecord(true);
    else take_.State().SetUndo({});
}

void TUndoStore::NoteResultLength(uint32_t frames) {
    record_.hasResultLength = true;
    record_.resultLength = frames;
    if (available_) ListRecord(true);
}

bool TUndoStore::Undo() {
    if (!enabled_) return false;
    const bool done = ApplyUndoRecord(take_, record_, path_, status_);
    available_ = false;
    take_.State().SetUndo({});
    return done;
}

bool ApplyUndoRecord(TSample& take, const TUndoRecord& record, const std::filesystem::path& file,
                     TStatusLine* status) {
    const uint32_t from = record.from, length = record.length;
    const float factor = record.factor;
    bool done = true;
    if (record.wholeTail) {
        done = take.SetLength(from + length);
    } else if (record.hasResultLength && factor != TUndoRecord::kInserted) {
        if (record.resultLength > length) done = take.DeleteFrames(from + length, from + record.resultLength, status);
        else if (record.resultLength < length) done = take.InsertFrames(from, length - record.resultLength, status);
    } else if (factor > 1) {
        done = take.DeleteFrames(from + length, uint32_t(std::trunc(from + length * double(factor))), status);
    } else if (factor < 1 && factor != TUndoRecord::kInserted) {
        done = take.InsertFrames(from, uint32_t(std::trunc(length - length * double(factor))), status);
    }
    if (factor != TUndoRecord::kInserted) {
        done = done && take.Store().CopyIn(take.FrameOffset(from), file, 0, length * take.BlockAlign(), status, "Undoing");
        take.Mark().Set(from, from + length);
    } else {
        take.SetChannelSelection(record.selection);
        done = take.DeleteFrames(from, from + length, status) && done;
        take.Mark().Set(from, from);
    }
    take.Mark().ClampTo(take.Length());
    take.SetEmpty(false);
    return done;
}
