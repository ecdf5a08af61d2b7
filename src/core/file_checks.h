#pragma once
#include <fcntl.h>
#include <sys/types.h>

#include <filesystem>
#include <initializer_list>
#include <string>

class TMessages;

// Checks on the files that commands read and write, made before the work
// starts, so that a FIFO, a device, a planted link or the input itself is
// refused with a message instead of being waited on or replaced.

// Opens path without waiting on a FIFO or a device (O_NONBLOCK, cleared
// again) and keeps it only when it is a regular file: a descriptor, or −1
// (ReportOpenFailure says why).
int OpenRegularFile(const std::filesystem::path& path, int flags = O_RDONLY, mode_t mode = 0666);

// Reports a file that could not be opened: path + " is not a regular file."
// when something else lies there, otherwise text + detail.
void ReportOpenFailure(TMessages& messages, const std::filesystem::path& path, const std::string& text,
                       const std::string& detail);

// The file that writing to path replaces: symbolic links followed (the link
// itself stays). Empty after a message when that is not a regular file or a
// new name, or when a link on the way (the file's own or one among its
// directories) belongs to another user and lies in a sticky, world-writable
// directory whose owner it does not belong to either (the rule the kernel's
// protected_symlinks applies, kept whatever the kernel is set to).
std::filesystem::path ResolveOutputFile(TMessages& messages, const std::filesystem::path& path);

// Whether target is one of the sources as a file (device and inode, so that
// links and other spellings count); then reports "Cannot overwrite the source
// file". Sources that do not exist, or are empty paths, never match.
bool OverwritesSource(TMessages& messages, const std::filesystem::path& target,
                      std::initializer_list<std::filesystem::path> sources);
