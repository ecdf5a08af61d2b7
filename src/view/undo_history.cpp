#include "undo_history.h"

#include <cstdio>

#include "core/undo_store.h"
#include "menu_table.h"

std::vector<THistoryItem> HistoryItems(const TUndoStore& undo) {
    std::vector<THistoryItem> items;
    const auto& undone = undo.UndoRecords();
    for (size_t i = undone.size(); i-- > 0;)
        items.push_back({"Undo " + CutAtWord(undone[i].name, kItemNameRoom) + "\t" + RecordSizeText(undone[i].bytes), false,
                         uint32_t(undone.size() - i)});
    const auto& redone = undo.RedoRecords();
    for (size_t i = redone.size(); i-- > 0;)
        items.push_back({"Redo " + CutAtWord(redone[i].name, kItemNameRoom) + "\t" + RecordSizeText(redone[i].bytes), true,
                         uint32_t(redone.size() - i)});
    return items;
}

std::string RecordSizeText(uint64_t bytes) {
    constexpr uint64_t kMegabyte = 1024 * 1024;
    // Kilobytes round up, so 1 byte shows as "1 KB" and only an empty record as "0 KB".
    if (bytes < kMegabyte) return std::to_string((bytes + 1023) / 1024) + " KB";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / kMegabyte);
    return text;
}

std::string HistoryStatusText(bool redo, const std::string& name, uint32_t steps) {
    if (steps == 1) return (redo ? "Redone: " : "Undone: ") + name;
    return (redo ? "Redone " : "Undone ") + std::to_string(steps) + " operations, " +
           (redo ? "up to " : "back to before ") + name;
}
