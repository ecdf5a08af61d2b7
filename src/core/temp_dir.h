#pragma once
#include <filesystem>
#include <string>

// The private directory "tamsora-<uid>" (mode 0700) for temporary takes and
// undo files, inside the temporary-directory setting, or $TMPDIR or /tmp when
// the setting is empty. Created when missing; refused (empty path, after a
// message) when it exists but is not a directory owned by this user and
// closed to others.
std::filesystem::path PrivateTempDir(const std::string& temporaryDirSetting);
