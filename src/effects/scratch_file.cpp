#include "scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/services.h"
#include "core/positioned_io.h"

bool TScratchFile::Failed() {
    messages_.ErrorBox("Cannot write to temporary file.", "");
    return false;
}

TScratchFile::~TScratchFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool TScratchFile::Open(const std::filesystem::path& directory) {
    fd_ = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // A file system without unnamed files: a named one, removed at once.
        std::string pattern = (directory / ".tamsora-effect-XXXXXX").string();
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        // mkostemp has put the real name into pattern. The open descriptor keeps the data alive
        // until the destructor closes it.
        if (fd_ >= 0) ::unlink(pattern.c_str());
    }
    return fd_ >= 0 || Failed();
}

bool TScratchFile::Write(uint64_t offset, const void* bytes, size_t count) {
    return WriteFullyAt(fd_, bytes, count, offset) == count || Failed();
}

bool TScratchFile::Read(uint64_t offset, void* bytes, size_t count) {
    return ReadFullyAt(fd_, bytes, count, offset) == count || Failed();
}
