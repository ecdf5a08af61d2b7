#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "termination_cleanup.h"

class TMessages;

// The private directory "tamsora-<uid>" (mode 0700) for temporary takes and
// undo files, inside the temporary-directory setting, or $TMPDIR or /tmp when
// the setting is empty. Created when missing; refused (empty path, after a
// message) when it exists but is not a directory owned by this user and
// closed to others.
std::filesystem::path PrivateTempDir(const std::string& temporaryDirSetting, TMessages& messages);

// The take numbers of one run of the program.
class TTakeNumbers {
public:
    explicit TTakeNumbers(TMessages& messages) : messages_(messages) {}
    TTakeNumbers(const TTakeNumbers&) = delete;
    TTakeNumbers& operator=(const TTakeNumbers&) = delete;

    // The next take number whose temporary file DATA<n>.TMP this call
    // created, exclusively, in dir (dir empty: no file is made). Numbers only
    // grow, and a number is never taken while any file of it is in dir (its
    // take, summary, undo or state files, another process's or a crashed
    // one's): 0, after a message, when no number is left or the file cannot
    // be created.
    int16_t Claim(const std::filesystem::path& dir);

private:
    TMessages& messages_;
    int16_t last_ = 0;
};

// DATA<n>.TMP, empty, while the take's sound lies in another file (a file
// edited or read where it lies, a take saved by moving its file into place):
// it keeps the number claimed for as long as the take's other files live.
// Removed when this object goes or a termination signal ends the program.
class TTakeNumberHold {
public:
    TTakeNumberHold() = default;
    ~TTakeNumberHold();
    TTakeNumberHold(const TTakeNumberHold&) = delete;
    TTakeNumberHold& operator=(const TTakeNumberHold&) = delete;

    // Holds the take's own file, cut to nothing.
    void Keep(const std::filesystem::path& path);
    // Holds the file made anew, unless it exists: then another take has the number.
    void Remake(const std::filesystem::path& path);
    // The take's store works in the file again and removes it itself.
    void Release();

private:
    std::filesystem::path path_;
    TRemovedOnTermination removal_;
};
