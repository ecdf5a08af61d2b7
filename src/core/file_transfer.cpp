#include "file_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app_context.h"
#include "memory_block.h"
#include "status_line.h"

namespace fs = std::filesystem;

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

uint32_t FileSizeOf(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : uint32_t(std::min<uintmax_t>(size, UINT32_MAX));
}

bool ChangeFileSize(const fs::path& path, uint64_t bytes) { return ::truncate(path.c_str(), off_t(bytes)) == 0; }

std::string FileNamePart(const fs::path& path) { return path.filename().string(); }

namespace {

// The path itself or its nearest existing parent.
fs::path ExistingAncestor(fs::path path) {
    std::error_code ec;
    if (path.empty()) return ".";
    path = fs::absolute(path, ec);
    while (!fs::exists(path, ec) && path.has_parent_path() && path.parent_path() != path) path = path.parent_path();
    return path;
}

}  // namespace

uint64_t DiskFree(const fs::path& path) {
    struct statvfs st;
    if (::statvfs(ExistingAncestor(path).c_str(), &st) != 0) return 0;
    return uint64_t(st.f_bavail) * st.f_frsize;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

fs::path CreateScratchFile(const fs::path& dir, const std::string& prefix) {
    std::string pattern = (dir / (prefix + "XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        Context().ErrorBox("Cannot write to ", dir.string());
        return {};
    }
    ::close(fd);
    return pattern;
}

bool SameFileSystem(const fs::path& a, const fs::path& b) {
    struct stat sa, sb;
    return ::stat(ExistingAncestor(a).c_str(), &sa) == 0 && ::stat(ExistingAncestor(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev;
}

namespace {

class TFd {
public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }
    // Closes now; false when the close reported a write error.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

size_t ReadFully(int fd, uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, buffer + done, count - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

bool WriteFully(int fd, const uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, buffer + done, count - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

enum class TCopyResult { Done, Cancelled, WriteError, ReadError };

// The chunk loop shared by file copies and runs: transfer(n) moves the next n
// bytes; progress and Escape are looked at between chunks.
template <class TTransfer>
TCopyResult CopyChunks(uint64_t count, TStatusLine* status, const std::string& text, TTransfer transfer) {
    uint64_t k = 0;
    for (; (k + 1) * kCopyChunk < count; ++k) {
        if (const TCopyResult r = transfer(kCopyChunk); r != TCopyResult::Done) return r;
        if (status) status->SetTextF("%s - %d%% done", text.c_str(), int((k + 1) * kCopyChunk * 100 / count));
        if (Context().EscapePressed()) return TCopyResult::Cancelled;
    }
    const size_t rest = size_t(count - k * kCopyChunk);
    return rest ? transfer(rest) : TCopyResult::Done;
}

// Copies n bytes between the files' current positions, in the kernel where
// the filesystems allow it and nobody watches the chunks; a watcher is told
// of each chunk with the destination offset it went to.
class TFileToFile {
public:
    TFileToFile(int in, int out, uint8_t* buffer, uint64_t offset, const TChunkWritten& written)
        : in_(in), out_(out), buffer_(buffer), offset_(offset), written_(written), kernelCopy_(!written) {}

    TCopyResult operator()(size_t n) {
        while (n > 0 && kernelCopy_) {
            const ssize_t done = ::copy_file_range(in_, nullptr, out_, nullptr, n, 0);
            if (done > 0) {
                n -= size_t(done);
                continue;
            }
            if (done == 0) return TCopyResult::ReadError;  // the source ended early
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return errno == ENOSPC || errno == EFBIG || errno == EDQUOT ? TCopyResult::WriteError
                                                                            : TCopyResult::ReadError;
            kernelCopy_ = false;
        }
        if (n == 0) return TCopyResult::Done;
        if (ReadFully(in_, buffer_, n) != n) return TCopyResult::ReadError;
        const bool wrote = WriteFully(out_, buffer_, n);
        if (written_) written_(offset_, wrote ? buffer_ : nullptr, n);
        offset_ += n;
        return wrote ? TCopyResult::Done : TCopyResult::WriteError;
    }

private:
    int in_, out_;
    uint8_t* buffer_;
    uint64_t offset_;
    const TChunkWritten& written_;
    bool kernelCopy_;
};

int OpenDestination(const fs::path& destination) {
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) Context().ErrorBox("Cannot open file ", destination.string());
    return fd;
}

bool Finish(TCopyResult result, TFd& destination, const fs::path& path, const fs::path& source = {}) {
    const bool closed = destination.Close();
    if (result == TCopyResult::Cancelled) return false;
    if (result == TCopyResult::ReadError) {
        // A source shorter than asked for is an error, not a copy passed off as complete.
        Context().ErrorBox("Cannot read from file ", source.string());
        return false;
    }
    if (result == TCopyResult::WriteError || !closed) {
        Context().ErrorBox("Cannot write to file ", path.string());
        return false;
    }
    return true;
}

}  // namespace

bool CopyFileRange(const fs::path& destination, const fs::path& source, int64_t destinationOffset,
                   int64_t sourceOffset, int64_t count, TStatusLine* status, const std::string& text,
                   const TChunkWritten& written) {
    TGlobalBlock block;
    uint8_t* buffer = block.Allocate(kCopyChunk) ? block.Lock() : nullptr;
    if (!buffer) {
        Context().ErrorBox("Not enough memory to create buffers.", "");
        return false;
    }
    TFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) {
        Context().ErrorBox("Cannot open file ", source.string());
        return false;
    }
    if (count < 0) {
        struct stat st;
        count = ::fstat(in.Get(), &st) == 0 ? int64_t(st.st_size) : 0;
    }
    TFd out(OpenDestination(destination));
    if (out.Get() < 0) return false;
    if (sourceOffset > 0) ::lseek(in.Get(), off_t(sourceOffset), SEEK_SET);
    if (destinationOffset > 0) ::lseek(out.Get(), off_t(destinationOffset), SEEK_SET);
    Context().PumpPaints();
    const TCopyResult result = CopyChunks(uint64_t(count), status, text,
                                          TFileToFile(in.Get(), out.Get(), buffer,
                                                      uint64_t(std::max<int64_t>(destinationOffset, 0)), written));
    return Finish(result, out, destination, source);
}

bool WriteFileRun(const fs::path& destination, int64_t offset, int64_t count, uint8_t value, TStatusLine* status,
                  const std::string& text) {
    TGlobalBlock block;
    uint8_t* buffer = block.Allocate(kCopyChunk) ? block.Lock() : nullptr;
    if (!buffer) {
        Context().ErrorBox("Not enough memory to create buffers.", "");
        return false;
    }
    block.Fill(value);
    TFd out(OpenDestination(destination));
    if (out.Get() < 0) return false;
    if (offset > 0) ::lseek(out.Get(), off_t(offset), SEEK_SET);
    Context().PumpPaints();
    const TCopyResult result = CopyChunks(uint64_t(std::max<int64_t>(count, 0)), status, text, [&](size_t n) {
        return WriteFully(out.Get(), buffer, n) ? TCopyResult::Done : TCopyResult::WriteError;
    });
    return Finish(result, out, destination);
}

TReplacementFile::TReplacementFile(const fs::path& target) : target_(target) {
    // Replace the file a symbolic link names, keeping the link.
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target_ = resolved;
    }
}

TReplacementFile::~TReplacementFile() {
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool TReplacementFile::Create() {
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    std::string pattern = (dir / ("." + target_.filename().string() + ".tamsora-XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        Context().ErrorBox("Cannot write to ", target_.string());
        return false;
    }
    // Keep the target's permissions; a new file gets the usual ones.
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    ::close(fd);
    temporary_ = pattern;
    return true;
}

bool TReplacementFile::Commit() {
    const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Context().ErrorBox("Cannot write to ", target_.string());
        return false;
    }
    committed_ = true;
    return true;
}
