#include "undo_store.h"

#include <algorithm>

#include "app_context.h"
#include "file_transfer.h"
#include "range_history.h"
#include "sample.h"

namespace fs = std::filesystem;

namespace {

const std::string kNoName;

}  // namespace

TUndoStore::TUndoStore(const fs::path& directory, int16_t takeNumber, TSample& take, TStatusLine* status,
                       bool enabled)
    : take_(take), status_(status), directory_(directory), takeNumber_(takeNumber), enabled_(enabled) {}

// The take may be gone already when the files are kept: only the files go.
TUndoStore::~TUndoStore() {
    // The watcher holds this pointer, so it must be detached before the store goes. Outside a
    // recording the take is not touched, since it may no longer exist.
    if (recording_) take_.Transport().SetOverwriteWatcher({});
    if (kept_) return;
    DropAll(undo_);
    DropAll(redo_);
    if (pending_) Drop(*pending_);
}

fs::path TUndoStore::NextPath() const {
    return directory_ / ("undo" + std::to_string(takeNumber_) + "-" + std::to_string(nextFile_) + ".tmp");
}

fs::path TUndoStore::TakeNextPath() {
    fs::path path = NextPath();
    ++nextFile_;
    // Done before the caller creates the file, so the termination cleanup covers it from the
    // start.
    removal_.SetNumbered(directory_ / ("undo" + std::to_string(takeNumber_) + "-"), nextFile_);
    return path;
}

void TUndoStore::List(bool pendingComplete) {
    const auto listed = [](const std::vector<TUndoRecord>& records) {
        std::vector<TTakeStateData::TUndo> out;
        for (const TUndoRecord& record : records) out.push_back({record, true});
        return out;
    };
    std::optional<TTakeStateData::TUndo> pending;
    if (pending_) pending = TTakeStateData::TUndo{*pending_, pendingComplete};
    take_.State().SetHistory(listed(undo_), listed(redo_), std::move(pending));
}

void TUndoStore::Drop(TUndoRecord& record) {
    if (record.file.empty()) return;
    std::error_code ignored;
    fs::remove(record.file, ignored);
    // An emptied path marks the file as gone, which makes a second Drop of the same record
    // harmless.
    record.file.clear();
}

void TUndoStore::DropAll(std::vector<TUndoRecord>& records) {
    for (TUndoRecord& record : records) Drop(record);
    records.clear();
}

// The pending record is not counted here; Record hands its size to Trim as a reserve instead.
uint64_t TUndoStore::DiskBytes() const {
    uint64_t bytes = 0;
    for (const TUndoRecord& record : undo_) bytes += record.bytes;
    for (const TUndoRecord& record : redo_) bytes += record.bytes;
    return bytes;
}

void TUndoStore::Trim(uint32_t reserveRecords, uint64_t reserveBytes, TKeep keep) {
    const auto over = [&] {
        return undo_.size() + redo_.size() + reserveRecords > levels_ || DiskBytes() + reserveBytes > diskBytes_;
    };
    while (over()) {
        // With 3 levels, 2 undo records, 1 redo record and 1 reserved, the total of 4 is over, so
        // one undo record goes. When nothing more may be dropped the loop ends, even if the
        // reserve alone exceeds the budget.
        if (undo_.size() > (keep == TKeep::NewestUndo ? 1u : 0u)) {
            Drop(undo_.front());
            undo_.erase(undo_.begin());
        } else if (redo_.size() > (keep == TKeep::NearestRedo ? 1u : 0u)) {
            Drop(redo_.front());
            redo_.erase(redo_.begin());
        } else {
            break;
        }
    }
}

void TUndoStore::SetLimits(uint32_t levels, uint64_t diskBytes) {
    levels_ = std::max<uint32_t>(levels, 1);
    diskBytes_ = diskBytes;
    if (!RecordsRedo()) DropAll(redo_);
    Trim(0, 0, undo_.empty() ? TKeep::NearestRedo : TKeep::NewestUndo);
    List();
}

void TUndoStore::Reset() {
    const bool had = !undo_.empty() || !redo_.empty();
    DropAll(undo_);
    DropAll(redo_);
    if (pending_) Drop(*pending_);
    pending_.reset();
    List();
    if (had) take_.Services().TakeStateChanged();
}

void TUndoStore::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    // Changes made while the store is off are not recorded, so records from before could not be
    // applied to the take afterwards.
    Reset();
    enabled_ = enabled;
}

const std::string& TUndoStore::OperationName() const { return undo_.empty() ? kNoName : undo_.back().name; }

const std::string& TUndoStore::RedoName() const { return redo_.empty() ? kNoName : redo_.back().name; }

void TUndoStore::Record(const std::string& name, uint32_t from, uint32_t length, TUndoChange change) {
    if (!enabled_) return;
    Commit();
    const uint32_t takeLength = take_.Length();
    from = std::min(from, takeLength);
    length = std::min(length, takeLength - from);
    TUndoRecord record;
    record.name = name.substr(0, kNameCharacters);
    if (change != TUndoChange::WholeInPlace && take_.SingleChannelMode())
        record.channel = take_.ChannelSelection() == 1 ? 0 : 1;
    record.inPlace = change != TUndoChange::Resizes;
    record.from = from;
    record.spanBack = length;
    record.lengthBack = takeLength;
    record.emptyBack = take_.IsEmpty();
    record.markBack = {take_.Mark().From(), take_.Mark().To()};
    if (view_) record.viewBack = {view_->From(), view_->To()};
    record.bytes = uint64_t(length) * TUndoRecord::FrameBytes(take_, record.channel);
    if (record.bytes > 0) {
        // A change is coming: the redo records go, and old ones make room.
        DropAll(redo_);
        Trim(1, record.bytes, TKeep::None);
        if (DiskFree(directory_) < record.bytes + 44) {
            take_.Services().ErrorBox("Not enough space to store undo data", "");
            Reset();
            return;
        }
        record.file = TakeNextPath();
    }
    pending_ = std::move(record);
    silenceAtStart_ = take_.SilencedFrames();
    if (!pending_->file.empty()) {
        // Listed before its frames are saved: a crash while saving leaves it incomplete.
        List(false);
        if (!SaveUndoFrames(take_, pending_->channel, from, length, pending_->file, status_)) {
            pending_->file.clear();
            Reset();
            return;
        }
    }
    List();
}

TUndoStore::TMeasured TUndoStore::Measure(TUndoRecord& record) const {
    const uint32_t length = take_.Length();
    const uint64_t silence = record.WholeFrames() ? 0 : take_.SilencedFrames() - silenceAtStart_;
    // Everything behind the span moved unchanged, so the span grew or shrank
    // by as much as the take's sound did.
    const int64_t span = int64_t(record.spanBack) + int64_t(length) - int64_t(record.lengthBack) - int64_t(silence);
    if (span < 0 || uint64_t(span) + record.from + silence > length) return TMeasured::Invalid;
    record.spanNow = uint32_t(span);
    record.lengthNow = length;
    record.silenceNow = uint32_t(silence);
    // The samples are not compared: an operation with a saved span counts as a change even if it
    // wrote the same values.
    const bool unchanged = record.spanNow == 0 && record.spanBack == 0 && length == record.lengthBack &&
                           silence == 0 && take_.IsEmpty() == record.emptyBack;
    return unchanged ? TMeasured::Unchanged : TMeasured::Changed;
}

void TUndoStore::Commit() {
    if (!pending_) return;
    TUndoRecord record = std::move(*pending_);
    pending_.reset();
    switch (Measure(record)) {
    case TMeasured::Invalid:
        Drop(record);
        Reset();
        return;
    case TMeasured::Unchanged:
        Drop(record);
        List();
        return;
    case TMeasured::Changed: break;
    }
    DropAll(redo_);
    undo_.push_back(std::move(record));
    ++recorded_;
    Trim(0, 0, TKeep::NewestUndo);
    List();
    take_.Services().TakeStateChanged();
}

bool TUndoStore::Abandon() {
    if (!pending_) return true;
    TUndoRecord record = std::move(*pending_);
    pending_.reset();
    const TMeasured measured = Measure(record);
    // An unchanged take needs no copying back. Otherwise the record is applied without an inverse,
    // so the failed operation cannot be redone.
    const bool given = measured == TMeasured::Unchanged ||
                       (measured == TMeasured::Changed &&
                        ApplyUndoRecord(take_, record, nullptr, view_, "Undoing", status_) == TApplyResult::Done);
    Drop(record);
    if (!given) Reset();
    else List();
    return given;
}

void TUndoStore::Adopt(std::vector<TUndoRecord> undo, std::vector<TUndoRecord> redo) {
    Reset();
    if (!enabled_) return;
    bool taken = true;
    for (auto* records : {&undo, &redo})
        for (TUndoRecord& record : *records) {
            if (record.file.empty()) continue;
            const fs::path own = TakeNextPath();
            std::error_code error;
            fs::rename(record.file, own, error);
            record.file = error ? fs::path() : own;
            taken = taken && !error;
        }
    undo_ = std::move(undo);
    redo_ = std::move(redo);
    if (!taken) {
        Reset();
        return;
    }
    if (!RecordsRedo()) DropAll(redo_);
    Trim(0, 0, undo_.empty() ? TKeep::NearestRedo : TKeep::NewestUndo);
    List();
    take_.Services().TakeStateChanged();
}

void TUndoStore::BeginRecording() {
    // How much will be overwritten is not known yet, so the span starts empty and SaveOverwritten
    // extends it.
    Record("Recording", take_.Mark().From(), 0, TUndoChange::WholeInPlace);
    if (!pending_) return;
    recording_ = true;
    take_.Transport().SetOverwriteWatcher([this](uint32_t offset, uint32_t bytes) { SaveOverwritten(offset, bytes); });
}

void TUndoStore::EndRecording() {
    if (recording_) take_.Transport().SetOverwriteWatcher({});
    recording_ = false;
    Commit();
}

void TUndoStore::SaveOverwritten(uint32_t offset, uint32_t bytes) {
    if (!pending_) return;
    TUndoRecord& record = *pending_;
    const uint32_t blockAlign = take_.BlockAlign();
    // Whole frames, up to the take's end before the recording.
    const uint64_t end = offset + uint64_t(bytes) <= kWaveHeaderBytes
                             ? 0
                             : (offset + uint64_t(bytes) - kWaveHeaderBytes + blockAlign - 1) / blockAlign;
    const uint32_t first = record.from + record.spanBack;
    const uint32_t last = uint32_t(std::min<uint64_t>(end, record.lengthBack));
    if (last <= first) return;
    const uint32_t count = last - first;
    bool saved;
    if (record.file.empty()) {
        record.file = TakeNextPath();
        saved = SaveUndoFrames(take_, -1, first, count, record.file, nullptr);
    } else {
        saved = CopyFileRange(take_.Services(), record.file, take_.Store().Path(), int64_t(record.bytes),
                              take_.FrameOffset(first), int64_t(count) * blockAlign, nullptr, "");
    }
    if (!saved) {
        // The recording goes on without a way back.
        Reset();
        return;
    }
    record.spanBack += count;
    record.bytes += uint64_t(count) * blockAlign;
    List();
}

bool TUndoStore::Step(bool redo) {
    Commit();
    std::vector<TUndoRecord>& from = redo ? redo_ : undo_;
    std::vector<TUndoRecord>& to = redo ? undo_ : redo_;
    if (!enabled_ || from.empty()) return false;
    TUndoRecord inverse;
    // Without room for the frames the step replaces there is no way back,
    // and the records behind that way lead nowhere.
    const uint64_t replaced = uint64_t(from.back().spanNow) * TUndoRecord::FrameBytes(take_, from.back().channel);
    const bool keep = (redo || RecordsRedo()) && DiskFree(directory_) >= replaced + 44;
    if (keep) inverse.file = TakeNextPath();
    switch (ApplyUndoRecord(take_, from.back(), keep ? &inverse : nullptr, view_, redo ? "Redoing" : "Undoing",
                            status_)) {
    // The take is unchanged, so the record stays in its list and the step can be tried again.
    case TApplyResult::NotStarted: return false;
    case TApplyResult::Broken: Reset(); return false;
    case TApplyResult::Done: break;
    }
    Drop(from.back());
    from.pop_back();
    if (keep) to.push_back(std::move(inverse));
    else DropAll(to);
    // The inverse just added is the record protected here: after an undo the older undo records
    // may go, but the way forward again stays.
    Trim(0, 0, redo ? TKeep::NewestUndo : TKeep::NearestRedo);
    List();
    return true;
}
