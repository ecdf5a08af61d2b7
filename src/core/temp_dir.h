#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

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
    // grow, and a file left by another process is never taken over: 0, after
    // a message, when no number is left or the file cannot be created.
    int16_t Claim(const std::filesystem::path& dir);

private:
    TMessages& messages_;
    int16_t last_ = 0;
};
