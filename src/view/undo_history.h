#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TUndoStore;

// One entry of the Edit menu's History list: choosing it undoes (or redoes)
// steps records, back to the state before it (or up to the state after it).
struct THistoryItem {
    std::string text;  // "Undo Echo\t3.4 MB"
    bool redo = false;
    uint32_t steps = 0;
    bool operator==(const THistoryItem&) const = default;
};

// The undo records, newest first, then the redo records, the next one first.
std::vector<THistoryItem> HistoryItems(const TUndoStore& undo);

// The disk space of a record: "0 KB", "172 KB", "3.4 MB".
std::string RecordSizeText(uint64_t bytes);

// What the status line says after steps records were undone or redone, the
// last of them named name: "Undone: Echo", "Undone 3 operations, back to
// before Delete", "Redone: Mute", "Redone 2 operations, up to Mute".
std::string HistoryStatusText(bool redo, const std::string& name, uint32_t steps);
