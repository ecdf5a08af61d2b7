#pragma once
#include <cstdint>
#include <filesystem>

// Files that a termination signal (TERM, HUP, INT, and PIPE: the reader of
// the output went away) removes before the program ends: temporary takes,
// undo and state files, unfinished outputs.
// While one of these lives, its path is registered; RemoveFilesOnTermination
// makes the signals remove every registered file and end the program with
// 128 + the signal's number. Without it (the desktop program, tests) the
// registrations do nothing.
class TRemovedOnTermination {
public:
    TRemovedOnTermination() = default;
    explicit TRemovedOnTermination(const std::filesystem::path& path) { Set(path); }
    ~TRemovedOnTermination() { Clear(); }
    TRemovedOnTermination(const TRemovedOnTermination&) = delete;
    TRemovedOnTermination& operator=(const TRemovedOnTermination&) = delete;

    // Registers path in place of the one before (empty: none).
    void Set(const std::filesystem::path& path);
    // Registers the numbered files prefix + k + ".tmp" for k = 1 … end − 1
    // (an undo history's files) in place of what was registered before.
    void SetNumbered(const std::filesystem::path& prefix, uint64_t end);
    void Clear();

private:
    int slot_ = -1;
};

void RemoveFilesOnTermination();

// A write past the file-size limit (ulimit -f) then fails with EFBIG, and is
// reported as any failed write, instead of ending the program.
void IgnoreFileSizeSignal();
