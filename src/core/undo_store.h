#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "termination_cleanup.h"
#include "undo_record.h"

class TRangeHistory;
class TSample;
class TStatusLine;

// What an operation does to the frames its undo data is saved for.
enum class TUndoChange {
    Resizes,       // changes the selected channels, and the range may grow or shrink
    InPlace,       // changes the selected channels of the range in place
    WholeInPlace,  // changes every channel whatever the selection, in place or past the take's
                   // end (external modules get whole frames; a recording)
};

// A take's history: undo records (each the frames an operation changed, in
// its own file undo<n>-<k>.tmp of the take's directory) and the records that
// redo what was undone. Undo carries the take back through the newest undo
// record and keeps its inverse, holding the frames the undo replaced, for
// Redo; a new change clears the redo records. The history keeps at most
// "UndoLevels" records and "UndoDiskMB" of files, dropping the oldest first;
// a change whose record alone exceeds the disk budget is still kept, alone.
// The take's state file lists the history, so that a take a crash left
// behind keeps it, and can be put back as it was before an interrupted
// operation.
class TUndoStore {
public:
    static constexpr size_t kNameCharacters = 39;
    static constexpr uint32_t kDefaultLevels = 100;
    static constexpr uint64_t kDefaultDiskBytes = 2048ull << 20;

    TUndoStore(const std::filesystem::path& directory, int16_t takeNumber, TSample& take, TStatusLine* status,
               bool enabled);
    ~TUndoStore();
    TUndoStore(const TUndoStore&) = delete;
    TUndoStore& operator=(const TUndoStore&) = delete;

    // levels at least 1; with 1 the store keeps one undo record and no redo.
    void SetLimits(uint32_t levels, uint64_t diskBytes);
    void SetEnabled(bool enabled);
    // The view whose range records keep and undo gives back; may be null.
    void AttachView(TRangeHistory* view) { view_ = view; }
    void SetStatusLine(TStatusLine* status) { status_ = status; }

    // Before an operation changes frames [from, from + length) of the take
    // (length 0 for one that only inserts): saves them. Commit, after the
    // operation, makes the record of what it did. When the frames cannot be
    // saved (too little disk space, a failed copy, Escape), the history is
    // cleared, for it no longer leads back from what the take will hold.
    void Record(const std::string& name, uint32_t from, uint32_t length, TUndoChange change);
    // The operation recorded last has ended, however far it got: its record
    // joins the history (unless it changed nothing) and the redo records go.
    void Commit();
    // The operation recorded last failed: the take is given back as it was
    // before it and nothing of it is kept. False when that failed (after the
    // message; the history is then cleared).
    bool Abandon();
    bool Pending() const { return pending_.has_value(); }
    // How many records Commit has made so far.
    uint64_t Recorded() const { return recorded_; }
    // A recording from the marked start: the frames it overwrites are saved
    // as it goes; EndRecording commits.
    void BeginRecording();
    void EndRecording();

    // False when there was nothing to undo or redo, or it failed (after its message).
    bool Undo() { return Step(false); }
    bool Redo() { return Step(true); }
    void Reset();
    // Leaves the record files on disk when the store goes: kept for recovery.
    void Keep() { kept_ = true; }
    // A recovered take's history, read from the state file it was left with
    // (files in the same directory, taken over under this store's names):
    // oldest undo record first, the next redo record last.
    void Adopt(std::vector<TUndoRecord> undo, std::vector<TUndoRecord> redo);

    bool Enabled() const { return enabled_; }
    uint32_t Levels() const { return levels_; }
    uint64_t DiskBudget() const { return diskBytes_; }
    bool Available() const { return !undo_.empty(); }
    bool RedoAvailable() const { return !redo_.empty(); }
    // Of the newest undo record, and of the next redo record; "" without one.
    const std::string& OperationName() const;
    const std::string& RedoName() const;
    // Oldest first; the redo records with the next one to redo last.
    const std::vector<TUndoRecord>& UndoRecords() const { return undo_; }
    const std::vector<TUndoRecord>& RedoRecords() const { return redo_; }
    // Bytes of every record file.
    uint64_t DiskBytes() const;
    // The file the next record's frames go into.
    std::filesystem::path NextPath() const;

private:
    bool RecordsRedo() const { return levels_ > 1; }
    bool Step(bool redo);
    enum class TMeasured { Invalid, Unchanged, Changed };
    // Fills in what the operation recorded last made of the take.
    TMeasured Measure(TUndoRecord& record) const;
    std::filesystem::path TakeNextPath();
    enum class TKeep { None, NewestUndo, NearestRedo };
    // Drops the oldest undo records, then the furthest redo records, until
    // room is left for reserveRecords more records and reserveBytes more
    // bytes; the record named by keep stays, even alone over the budget.
    void Trim(uint32_t reserveRecords, uint64_t reserveBytes, TKeep keep);
    void Drop(TUndoRecord& record);
    void DropAll(std::vector<TUndoRecord>& records);
    void SaveOverwritten(uint32_t offset, uint32_t bytes);
    // The take's state file lists the history as it is now.
    void List(bool pendingComplete = true);

    TSample& take_;
    TStatusLine* status_;
    std::filesystem::path directory_;
    int16_t takeNumber_;
    TRangeHistory* view_ = nullptr;
    bool enabled_;
    uint32_t levels_ = kDefaultLevels;
    uint64_t diskBytes_ = kDefaultDiskBytes;
    uint64_t nextFile_ = 1;
    // A termination signal removes every file this store numbered.
    TRemovedOnTermination removal_;
    bool kept_ = false;
    std::vector<TUndoRecord> undo_;
    std::vector<TUndoRecord> redo_;
    // The record of the operation under way, and the take's count of
    // one-channel silence when it began.
    std::optional<TUndoRecord> pending_;
    uint64_t silenceAtStart_ = 0;
    bool recording_ = false;
    uint64_t recorded_ = 0;  // the take's recording tells this store what it overwrites
};
