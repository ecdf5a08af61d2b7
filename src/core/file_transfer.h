#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class TStatusLine;

constexpr uint32_t kCopyChunk = 131000;

bool FileExists(const std::filesystem::path& path);
uint32_t FileSizeOf(const std::filesystem::path& path);
bool ChangeFileSize(const std::filesystem::path& path, uint64_t bytes);
// The name and extension of a path (titles, messages).
std::string FileNamePart(const std::filesystem::path& path);
// Bytes available to this user on the filesystem that holds the path.
uint64_t DiskFree(const std::filesystem::path& path);
// Whether two paths name one existing file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// A new, empty file with a unique name in dir (prefix + random part); empty
// path after "Cannot write to " + dir when it cannot be made.
std::filesystem::path CreateScratchFile(const std::filesystem::path& dir, const std::string& prefix);
// Whether two paths lie on one filesystem (rename works between them).
bool SameFileSystem(const std::filesystem::path& a, const std::filesystem::path& b);

// Told of each chunk a copy wrote: its destination offset, its bytes (null
// when the write failed) and its length.
using TChunkWritten = std::function<void(uint64_t offset, const uint8_t* data, size_t count)>;

// Copies count bytes (−1: the whole source) from the source at its offset to
// the destination at its offset (−1 or 0: the start), in 131000-byte chunks,
// with progress and Escape. The destination is created when missing and
// otherwise kept. Cancelling fails without a message. With written, the
// bytes pass through memory on their way (no copy in the kernel), and
// written sees each chunk.
bool CopyFileRange(const std::filesystem::path& destination, const std::filesystem::path& source,
                   int64_t destinationOffset, int64_t sourceOffset, int64_t count, TStatusLine* status,
                   const std::string& text, const TChunkWritten& written = {});
// Writes count bytes of one value at the offset.
bool WriteFileRun(const std::filesystem::path& destination, int64_t offset, int64_t count, uint8_t value,
                  TStatusLine* status, const std::string& text);

// A new file beside a target that replaces it only when committed, so the
// target stays byte for byte as it was when the writing fails or is cancelled.
class TReplacementFile {
public:
    explicit TReplacementFile(const std::filesystem::path& target);
    ~TReplacementFile();
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    // Creates the new, empty file; on failure reports "Cannot write to " + target.
    bool Create();
    const std::filesystem::path& Path() const { return temporary_; }
    // Flushes the new file and renames it over the target.
    bool Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};
