#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "termination_cleanup.h"
#include "undo_record.h"

class TSample;
class TStatusLine;

// One level of undo for a take: the raw frame bytes an operation is about to
// overwrite are kept in undo<n>.tmp and copied back by Undo. The take's state
// file lists the record, so that a take a crash left behind can be put back
// as it was before an interrupted operation.
class TUndoStore {
public:
    static constexpr float kInserted = TUndoRecord::kInserted;
    static constexpr float kRemoved = TUndoRecord::kRemoved;
    static constexpr float kInPlace = TUndoRecord::kInPlace;
    static constexpr size_t kNameCharacters = 39;

    TUndoStore(const std::filesystem::path& directory, int16_t takeNumber, TSample& take, TStatusLine* status,
               bool enabled);
    ~TUndoStore();
    TUndoStore(const TUndoStore&) = delete;
    TUndoStore& operator=(const TUndoStore&) = delete;

    void Record(const std::string& name, uint32_t from, uint32_t length, float factor);
    // Notes the exact length, in frames, of the range after the operation
    // recorded last, for operations whose factor cannot give it back exactly.
    void NoteResultLength(uint32_t frames);
    // False when the take could not be given back whole (after the message).
    bool Undo();
    void Reset();
    void SetEnabled(bool enabled);
    // Leaves the undo file on disk when the store goes: kept for recovery.
    void Keep() { kept_ = true; }

    bool Available() const { return available_; }
    bool Enabled() const { return enabled_; }
    const std::string& OperationName() const { return record_.name; }
    const TUndoRecord& LastRecord() const { return record_; }
    const std::filesystem::path& Path() const { return path_; }
    void SetStatusLine(TStatusLine* status) { status_ = status; }

private:
    // The record in the take's state file: complete once its bytes are saved.
    void ListRecord(bool complete);

    TSample& take_;
    TStatusLine* status_;
    std::filesystem::path path_;
    TRemovedOnTermination removal_;
    TUndoRecord record_;
    bool enabled_;
    bool available_ = false;
    bool kept_ = false;
};

// Gives the take back the state a record was made before, from the record's
// saved bytes in file: the length first, then the data; the mark becomes the
// range given back. False when a step failed (after its message).
bool ApplyUndoRecord(TSample& take, const TUndoRecord& record, const std::filesystem::path& file,
                     TStatusLine* status);
