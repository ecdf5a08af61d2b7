#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pcm_format.h"
#include "take_state.h"

class TSample;
class TStatusLine;
class TUndoStore;

class TMessages;

// A temporary take (DATA<n>.TMP) that no running instance holds: what a
// crash left behind. Its frames are what the file holds, whatever its header
// said when the program stopped; its state file (when there is one) says
// what it came from and what was being done to it.
struct TOrphanTake {
    std::filesystem::path path;
    long number = 0;
    TPcmFormat format;
    uint32_t frames = 0;
    bool hasState = false;
    TTakeStateData state;

    // Whether it holds anything not saved elsewhere: changes, or an
    // operation under way. A take without a state file is kept to be safe.
    bool HoldsUnsavedChanges() const { return !hasState || state.changed || !state.running.empty(); }
    // The name of the file it came from, "New take" when it came from none.
    std::string Name() const;
    // "f.wav — unsaved changes".
    std::string Label() const { return Name() + " \u2014 unsaved changes"; }
    // The operation that was under way, empty when none.
    const std::string& InterruptedOperation() const { return state.running; }
    // The undo record that gives the take back from what the interrupted
    // operation left to what it was before, or none: complete, made for that
    // operation, of a kind that survives an interruption, its file all there.
    // Its file is named with its directory.
    std::optional<TUndoRecord> UndoBeforeInterruption() const;
};

// The orphaned takes of this user in the private temporary directory, oldest
// number first. Files whose header names no usable format are left alone.
std::vector<TOrphanTake> FindOrphanTakes(const std::filesystem::path& directory);

// Rewrites the orphan's header with the data size its file holds (whole
// frames), so that it reads as a complete WAVE file.
bool RepairOrphanTake(TMessages& messages, const TOrphanTake& orphan);

// Gives a take loaded from the repaired orphan the state it had before the
// interrupted operation (UndoBeforeInterruption must not be null).
bool RestoreStateBeforeInterruption(TSample& take, const TOrphanTake& orphan, TStatusLine* status);

// The undo and redo records a take recovered from the orphan keeps, for its
// store to adopt: the history the state file lists when every record of it
// is complete with its file and leads back from what the take now holds;
// nothing otherwise. before: the take was given the state before the
// interrupted operation; else it keeps what the operation left, and the
// operation is the newest record. An interrupted operation leaves no redo.
struct TRecoveredHistory {
    std::vector<TUndoRecord> undo;  // oldest first
    std::vector<TUndoRecord> redo;  // the next to redo last
};
TRecoveredHistory RecoveredHistory(const TOrphanTake& orphan, bool before);

// Removes the orphan, its state file, its undo files and its summary files.
void DiscardOrphanTake(const TOrphanTake& orphan);

// What becomes of a live take when a signal ends the desktop program: one
// with unsaved changes, or an operation under way, is kept for recovery (its
// file made whole, its state and undo files left); any other has its
// temporary files removed.
void SettleTakeAtExit(TSample& take, TUndoStore& undo);
