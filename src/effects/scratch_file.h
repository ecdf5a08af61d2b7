#pragma once
#include <cstdint>
#include <filesystem>

// A nameless file beside a take that holds what an effect running in the
// effect host made, until the effect has finished and the take can take it
// over: a host that stops halfway leaves the take as it was. Nothing of the
// file is left on disk, even when the program is killed.
class TMessages;

class TScratchFile {
public:
    explicit TScratchFile(TMessages& messages) : messages_(messages) {}
    ~TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    // False, after "Cannot write to temporary file.", when no file can be made in directory.
    bool Open(const std::filesystem::path& directory);
    // False, after the same message, when the bytes cannot be written or read whole.
    bool Write(uint64_t offset, const void* bytes, size_t count);
    bool Read(uint64_t offset, void* bytes, size_t count);

private:
    // "Cannot write to temporary file."; false.
    bool Failed();

    TMessages& messages_;
    int fd_ = -1;
};
