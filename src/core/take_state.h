#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sound_tags.h"
#include "termination_cleanup.h"
#include "undo_record.h"

// What a temporary take's state file (state<n>.txt beside DATA<n>.TMP) says,
// so that a take a crash left behind can be named by its source, told apart
// from a plain copy of a saved file, and put back as it was before an
// interrupted operation when its undo data allows, keeping its history.
struct TTakeStateData {
    std::filesystem::path source;  // the file the take came from or was saved as; empty for a new take
    std::string format;            // the type of that file ("WAVE")
    bool changed = false;          // holds changes not saved to the source
    TSoundTags tags;               // the take's tags
    std::string running;           // the operation under way, empty when none
    struct TUndo {
        TUndoRecord record;        // record.file: the name of its file in the take's directory, empty for none
        bool complete = false;     // every saved byte is in the file
    };
    std::vector<TUndo> undo;       // oldest first
    std::vector<TUndo> redo;       // the next one to redo last
    std::optional<TUndo> pending;  // the record of the operation under way
};

// The state file of one temporary take, rewritten whole (a new file renamed
// over the old, so a crash never leaves half of one) whenever what it says
// changes. A line-based text file, one fact per line:
//   tamsora-take-state 2
//   source PATH
//   format NAME
//   changed 0|1
//   tag KEY VALUE                      (one line per tag that is set; KEY as TagFields names it)
//   running NAME                       (only while an operation runs)
//   undo|redo|pending COMPLETE CHANNEL FROM SPAN-NOW SPAN-BACK LENGTH-NOW LENGTH-BACK
//       SILENCE-NOW SILENCE-BACK EMPTY IN-PLACE MARK-FROM MARK-TO VIEW-FROM VIEW-TO BYTES FILE NAME
//                                      (one line per record, in the history's order; FILE is a name in
//                                      the take's directory, - for none; a pending record's NOW values
//                                      are not known yet)
// Backslashes and line breaks in paths and names are escaped as \\ and \n.
class TTakeState {
public:
    TTakeState() = default;
    ~TTakeState();
    TTakeState(const TTakeState&) = delete;
    TTakeState& operator=(const TTakeState&) = delete;

    static std::filesystem::path PathFor(const std::filesystem::path& directory, int16_t takeNumber);

    // Keeps the file at path from now on (written at once); Detach removes it
    // (the take edits its own file, or is gone).
    void Attach(const std::filesystem::path& path);
    void Detach();
    // Leaves the file on disk when the take goes: kept for recovery.
    void Keep() { kept_ = true; }
    const std::filesystem::path& Path() const { return path_; }
    const TTakeStateData& Data() const { return data_; }

    void SetSource(const std::filesystem::path& source, const std::string& format);
    void SetChanged(bool changed);
    void SetTags(const TSoundTags& tags);
    void SetRunning(const std::string& name);
    void SetHistory(std::vector<TTakeStateData::TUndo> undo, std::vector<TTakeStateData::TUndo> redo,
                    std::optional<TTakeStateData::TUndo> pending);

private:
    void Write();
    // The new file that a write renames over the state file.
    std::filesystem::path FreshPath() const { return path_.string() + ".new"; }

    std::filesystem::path path_;
    TRemovedOnTermination removal_, freshRemoval_;
    TTakeStateData data_;
    bool kept_ = false;
};

// Reads a state file; false when it is missing or not one.
bool ReadTakeState(const std::filesystem::path& path, TTakeStateData& data);

// The named operation runs for as long as this lives (the state file says so).
class TRunningOperation {
public:
    TRunningOperation(TTakeState& state, const std::string& name);
    ~TRunningOperation();
    TRunningOperation(const TRunningOperation&) = delete;
    TRunningOperation& operator=(const TRunningOperation&) = delete;

private:
    TTakeState& state_;
    std::string previous_;
};
