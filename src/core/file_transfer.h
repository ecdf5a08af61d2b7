#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "termination_cleanup.h"
#include "write_behind.h"

class TAppContext;
class TMessages;
class TStatusLine;

constexpr uint32_t kCopyChunk = 131000;

bool FileExists(const std::filesystem::path& path);
uint32_t FileSizeOf(const std::filesystem::path& path);
// Truncates or extends the file; an extension is reserved on the disk, so
// that a full disk refuses it here rather than failing later writes.
bool ChangeFileSize(const std::filesystem::path& path, uint64_t bytes);
// The name and extension of a path (titles, messages).
std::string FileNamePart(const std::filesystem::path& path);
// Bytes available to this user on the filesystem that holds the path.
uint64_t DiskFree(const std::filesystem::path& path);
// Whether two paths name one existing file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// A new, empty file with a unique name in dir (prefix + random part), removed
// when this object goes or a termination signal ends the program. Its path
// is empty after "Cannot write to " + dir when it cannot be made.
class TNamedScratchFile {
public:
    TNamedScratchFile(TMessages& messages, const std::filesystem::path& dir, const std::string& prefix);
    ~TNamedScratchFile();
    TNamedScratchFile(const TNamedScratchFile&) = delete;
    TNamedScratchFile& operator=(const TNamedScratchFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    bool Made() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
    TRemovedOnTermination removal_;
};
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
// written sees each chunk. writeBehind: as a TFileRef's.
bool CopyFileRange(TAppContext& services, const std::filesystem::path& destination, const std::filesystem::path& source,
                   int64_t destinationOffset, int64_t sourceOffset, int64_t count, TStatusLine* status,
                   const std::string& text, const TChunkWritten& written = {}, TWriteBehind* writeBehind = nullptr);
// Writes count bytes of one value at the offset.
bool WriteFileRun(TAppContext& services, const std::filesystem::path& destination, int64_t offset, int64_t count,
                  uint8_t value, TStatusLine* status, const std::string& text);

// An open file and the name that messages about it give.
struct TFileRef {
    int fd;
    std::filesystem::path name;
    // For a file that is flushed before it takes its place (a replacement
    // file): told of what is written to it, to start it on its way at once.
    TWriteBehind* writeBehind = nullptr;
};
// The same on files that are open already, so that a caller that copies many
// pieces opens each file once (count −1: the whole source). Source and
// destination may be one file when the two ranges do not overlap.
bool CopyFileRange(TAppContext& services, const TFileRef& destination, const TFileRef& source,
                   uint64_t destinationOffset, uint64_t sourceOffset, int64_t count, TStatusLine* status,
                   const std::string& text);
bool WriteFileRun(TAppContext& services, const TFileRef& destination, uint64_t offset, uint64_t count, uint8_t value,
                  TStatusLine* status, const std::string& text);

// A file opened for reading (a regular file only) for the life of the object.
class TSourceFile {
public:
    TSourceFile() = default;
    ~TSourceFile();
    TSourceFile(const TSourceFile&) = delete;
    TSourceFile& operator=(const TSourceFile&) = delete;
    // On failure reports "Cannot open file " + path, or that it is not a regular file.
    bool Open(TMessages& messages, const std::filesystem::path& path);
    TFileRef Ref() const { return {fd_, path_}; }

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

// Puts a complete file in the place of target in one step, as a
// replacement file's Commit does (the target's permissions, flushed to the
// disk, renamed over it); the file must lie on target's filesystem. On
// failure reports "Cannot write to " + target, and the file stays where it was.
bool MoveIntoPlace(TMessages& messages, const std::filesystem::path& file, const std::filesystem::path& target);

// A new file that replaces a target only when committed, so the target stays
// byte for byte as it was when the writing fails, is cancelled or the program
// dies. Where the file system allows it the new file has no name until it is
// complete (O_TMPFILE), so that a killed writer leaves nothing; elsewhere it
// is a hidden ".NAME.tamsora-XXXXXX" beside the target, and those that
// writers which died left are removed by the next save to that name.
class TReplacementFile {
public:
    TReplacementFile(TMessages& messages, const std::filesystem::path& target);
    ~TReplacementFile();
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    // Checks the target (ResolveOutputFile: a link is followed and kept) and
    // creates the new, empty file; on failure reports "Cannot write to " + target.
    bool Create();
    // A path that opens the new file while this object lives.
    const std::filesystem::path& Path() const { return temporary_; }
    // The new file, open for reading and writing, named as the target.
    TFileRef File() const { return {fd_, requested_, behind_.get()}; }
    // Flushes the new file, gives it the target's permissions and renames it
    // over the target.
    bool Commit();

private:
    bool LinkUnderHiddenName();

    TMessages& messages_;
    std::filesystem::path requested_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::unique_ptr<TWriteBehind> behind_;
    bool unnamed_ = false;
    TRemovedOnTermination removal_;
    bool committed_ = false;
};
