#include "file_transfer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "app_context.h"
#include "file_checks.h"
#include "memory_block.h"
#include "positioned_io.h"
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

bool ChangeFileSize(const fs::path& path, uint64_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool changed = ::fstat(fd, &st) == 0;
    if (changed && bytes > uint64_t(st.st_size)) {
        // Growth takes its room on the disk now: a file merely extended would
        // take it only when written, and on a full disk those writes fail.
        changed = ::posix_fallocate(fd, 0, off_t(bytes)) == 0;
        if (!changed) (void)::ftruncate(fd, st.st_size);
    } else if (changed) {
        changed = ::ftruncate(fd, off_t(bytes)) == 0;
    }
    return ::close(fd) == 0 && changed;
}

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

TNamedScratchFile::TNamedScratchFile(TMessages& messages, const fs::path& dir, const std::string& prefix) {
    if (dir.empty()) return;
    std::string pattern = (dir / (prefix + "XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        messages.ErrorBox("Cannot write to ", dir.string());
        return;
    }
    ::close(fd);
    path_ = pattern;
    removal_.Set(path_);
}

TNamedScratchFile::~TNamedScratchFile() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove(path_, ignored);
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

enum class TCopyResult { Done, Cancelled, WriteError, ReadError };

// The chunk loop shared by file copies and runs: transfer(n) moves the next n
// bytes; progress and Escape are looked at between chunks.
template <class TTransfer>
TCopyResult CopyChunks(TEventPump& pump, uint64_t count, TStatusLine* status, const std::string& text,
                       TTransfer transfer) {
    uint64_t k = 0;
    for (; (k + 1) * kCopyChunk < count; ++k) {
        if (const TCopyResult r = transfer(kCopyChunk); r != TCopyResult::Done) return r;
        if (status) status->SetTextF("%s - %d%% done", text.c_str(), int((k + 1) * kCopyChunk * 100 / count));
        if (pump.EscapePressed()) return TCopyResult::Cancelled;
    }
    const size_t rest = size_t(count - k * kCopyChunk);
    return rest ? transfer(rest) : TCopyResult::Done;
}

// Copies the next n bytes from one file position to another, in the kernel
// where the filesystems allow it and nobody watches the chunks; a watcher is
// told of each chunk with the destination offset it went to. The kernel
// copies up to kKernelBlock bytes a call, ahead of the chunks that progress
// and Escape count: fewer calls, mostly on whole pages; never past the count
// of the whole copy.
class TFileToFile {
public:
    static constexpr uint64_t kKernelBlock = 4 << 20;

    TFileToFile(int in, uint64_t inAt, const TFileRef& out, uint64_t outAt, uint64_t count, uint8_t* buffer,
                const TChunkWritten& written)
        : in_(in), out_(out.fd), inAt_(inAt), outAt_(outAt), left_(count), buffer_(buffer), written_(written),
          kernelCopy_(!written), behind_(out.writeBehind) {}

    TCopyResult operator()(size_t n) {
        const size_t early = std::min<uint64_t>(n, ahead_);
        ahead_ -= early;
        n -= early;
        while (n > 0 && kernelCopy_) {
            off_t from = off_t(inAt_), to = off_t(outAt_);
            const size_t want = std::max<uint64_t>(n, std::min(kKernelBlock, left_));
            const ssize_t done = ::copy_file_range(in_, &from, out_, &to, want, 0);
            if (done > 0) {
                Advance(size_t(done));
                ahead_ = size_t(done) > n ? size_t(done) - n : 0;
                n -= std::min(n, size_t(done));
                continue;
            }
            if (done == 0) return TCopyResult::ReadError;  // the source ended early
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return errno == ENOSPC || errno == EFBIG || errno == EDQUOT ? TCopyResult::WriteError
                                                                            : TCopyResult::ReadError;
            kernelCopy_ = false;
        }
        if (n == 0) return TCopyResult::Done;
        if (ReadFullyAt(in_, buffer_, n, inAt_) != n) return TCopyResult::ReadError;
        const bool wrote = WriteFullyAt(out_, buffer_, n, outAt_) == n;
        if (written_) written_(outAt_, wrote ? buffer_ : nullptr, n);
        if (!wrote) return TCopyResult::WriteError;
        Advance(n);
        return TCopyResult::Done;
    }

private:
    void Advance(size_t n) {
        if (behind_) behind_->Written(outAt_, n);
        inAt_ += n;
        outAt_ += n;
        left_ -= std::min<uint64_t>(left_, n);
    }

    int in_, out_;
    uint64_t inAt_, outAt_;
    uint64_t left_;
    uint64_t ahead_ = 0;  // bytes copied beyond the chunks counted so far
    uint8_t* buffer_;
    const TChunkWritten& written_;
    bool kernelCopy_;
    TWriteBehind* behind_;
};

bool Report(TMessages& messages, TCopyResult result, const fs::path& destination, const fs::path& source = {}) {
    if (result == TCopyResult::Cancelled) return false;
    if (result == TCopyResult::ReadError) {
        // A source shorter than asked for is an error, not a copy passed off as complete.
        messages.ErrorBox("Cannot read from file ", source.string());
        return false;
    }
    if (result == TCopyResult::WriteError) {
        messages.ErrorBox("Cannot write to file ", destination.string());
        return false;
    }
    return true;
}

uint8_t* CopyBuffer(TMessages& messages, TGlobalBlock& block) {
    uint8_t* buffer = block.Allocate(kCopyChunk) ? block.Lock() : nullptr;
    if (!buffer) messages.ErrorBox("Not enough memory to create buffers.", "");
    return buffer;
}

TCopyResult CopyBetween(TAppContext& services, const TFileRef& destination, const TFileRef& source,
                        uint64_t destinationOffset, uint64_t sourceOffset, int64_t count, TStatusLine* status,
                        const std::string& text, uint8_t* buffer, const TChunkWritten& written = {}) {
    if (count < 0) {
        struct stat st;
        count = ::fstat(source.fd, &st) == 0 ? int64_t(st.st_size) : 0;
    }
    services.PumpPaints();
    return CopyChunks(
        services, uint64_t(count), status, text,
        TFileToFile(source.fd, sourceOffset, destination, destinationOffset, uint64_t(count), buffer, written));
}

TCopyResult RunBetween(TAppContext& services, const TFileRef& destination, uint64_t offset, uint64_t count,
                       uint8_t* buffer, TStatusLine* status, const std::string& text) {
    services.PumpPaints();
    return CopyChunks(services, count, status, text, [&](size_t n) {
        if (WriteFullyAt(destination.fd, buffer, n, offset) != n) return TCopyResult::WriteError;
        if (destination.writeBehind) destination.writeBehind->Written(offset, n);
        offset += n;
        return TCopyResult::Done;
    });
}

int OpenDestination(TMessages& messages, const fs::path& destination) {
    const int fd = OpenRegularFile(destination, O_WRONLY | O_CREAT);
    if (fd < 0) ReportOpenFailure(messages, destination, "Cannot open file ", destination.string());
    return fd;
}

uint64_t Start(int64_t offset) { return offset > 0 ? uint64_t(offset) : 0; }

// A failed close is a failed write.
bool Closed(TCopyResult& result, TFd& destination) {
    if (!destination.Close() && result == TCopyResult::Done) result = TCopyResult::WriteError;
    return result == TCopyResult::Done;
}

}  // namespace

bool CopyFileRange(TAppContext& services, const fs::path& destination, const fs::path& source,
                   int64_t destinationOffset, int64_t sourceOffset, int64_t count, TStatusLine* status,
                   const std::string& text, const TChunkWritten& written, TWriteBehind* writeBehind) {
    TGlobalBlock block;
    uint8_t* buffer = CopyBuffer(services, block);
    if (!buffer) return false;
    TSourceFile in;
    if (!in.Open(services, source)) return false;
    TFd out(OpenDestination(services, destination));
    if (out.Get() < 0) return false;
    TCopyResult result =
        CopyBetween(services, {out.Get(), destination, writeBehind}, in.Ref(), Start(destinationOffset),
                    Start(sourceOffset), count, status, text, buffer, written);
    Closed(result, out);
    return Report(services, result, destination, source);
}

bool WriteFileRun(TAppContext& services, const fs::path& destination, int64_t offset, int64_t count, uint8_t value,
                  TStatusLine* status, const std::string& text) {
    TGlobalBlock block;
    uint8_t* buffer = CopyBuffer(services, block);
    if (!buffer) return false;
    block.Fill(value);
    TFd out(OpenDestination(services, destination));
    if (out.Get() < 0) return false;
    TCopyResult result = RunBetween(services, {out.Get(), destination}, Start(offset),
                                    uint64_t(std::max<int64_t>(count, 0)), buffer, status, text);
    Closed(result, out);
    return Report(services, result, destination);
}

bool CopyFileRange(TAppContext& services, const TFileRef& destination, const TFileRef& source,
                   uint64_t destinationOffset, uint64_t sourceOffset, int64_t count, TStatusLine* status,
                   const std::string& text) {
    TGlobalBlock block;
    uint8_t* buffer = CopyBuffer(services, block);
    return buffer && Report(services,
                            CopyBetween(services, destination, source, destinationOffset, sourceOffset, count, status,
                                        text, buffer),
                            destination.name, source.name);
}

bool WriteFileRun(TAppContext& services, const TFileRef& destination, uint64_t offset, uint64_t count, uint8_t value,
                  TStatusLine* status, const std::string& text) {
    TGlobalBlock block;
    uint8_t* buffer = CopyBuffer(services, block);
    if (!buffer) return false;
    block.Fill(value);
    return Report(services, RunBetween(services, destination, offset, count, buffer, status, text), destination.name);
}

TSourceFile::~TSourceFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool TSourceFile::Open(TMessages& messages, const fs::path& path) {
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    fd_ = OpenRegularFile(path, O_RDONLY);
    if (fd_ < 0) ReportOpenFailure(messages, path, "Cannot open file ", path.string());
    return fd_ >= 0;
}

namespace {

constexpr char kPartialMark[] = ".tamsora-";
constexpr size_t kPartialRandom = 6;  // the XXXXXX of mkstemp

fs::path DirectoryOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

std::string PartialPrefix(const fs::path& target) { return "." + target.filename().string() + kPartialMark; }

// Removes the hidden partial files of target that writers which died left:
// ours by name and owner, and locked by no writer (a live one holds its lock).
void RemoveStalePartials(const fs::path& target) {
    const std::string prefix = PartialPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(DirectoryOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (name.size() != prefix.size() + kPartialRandom || name.compare(0, prefix.size(), prefix) != 0) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// An unnamed file in the directory that /proc/self/fd opens, or −1 where the
// file system (or a missing /proc) does not allow it.
int CreateUnnamedFile(const fs::path& directory, fs::path& handle) {
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    handle = "/proc/self/fd/" + std::to_string(fd);
    if (::access(handle.c_str(), F_OK) == 0) return fd;
    ::close(fd);
    return -1;
}

std::string RandomPart() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device random;
    std::string part;
    for (size_t i = 0; i < kPartialRandom; ++i) part += kLetters[random() % (sizeof kLetters - 1)];
    return part;
}

}  // namespace

TReplacementFile::TReplacementFile(TMessages& messages, const fs::path& target)
    : messages_(messages), requested_(target) {}

TReplacementFile::~TReplacementFile() {
    if (!committed_ && !unnamed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

bool TReplacementFile::Create() {
    target_ = ResolveOutputFile(messages_, requested_);
    if (target_.empty()) return false;
    RemoveStalePartials(target_);
    fd_ = CreateUnnamedFile(DirectoryOf(target_), temporary_);
    unnamed_ = fd_ >= 0;
    if (!unnamed_) {
        std::string pattern = (DirectoryOf(target_) / (PartialPrefix(target_) + "XXXXXX")).string();
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) {
            temporary_.clear();
            messages_.ErrorBox("Cannot write to ", requested_.string());
            return false;
        }
        temporary_ = pattern;
    }
    // Tells a later save to this name that the partial file's writer lives.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    behind_ = std::make_unique<TWriteBehind>(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    // A partial file with a name goes with the program, whatever ends it.
    if (!unnamed_) removal_.Set(temporary_);
    return true;
}

bool TReplacementFile::LinkUnderHiddenName() {
    // linkat cannot replace a file: the finished file gets a name of its own
    // first, which the rename then moves over the target in one step.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = DirectoryOf(target_) / (PartialPrefix(target_) + RandomPart());
        if (::linkat(AT_FDCWD, temporary_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            unnamed_ = false;
            removal_.Set(temporary_);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

namespace {

// Gives a new file the permissions of the target it is to replace (a new
// target gets the usual ones) and flushes it to the disk.
bool ReadyToReplace(int fd, const fs::path& target) {
    struct stat st;
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    return ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
}

}  // namespace

bool MoveIntoPlace(TMessages& messages, const fs::path& file, const fs::path& target) {
    const fs::path resolved = ResolveOutputFile(messages, target);
    if (resolved.empty()) return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ready = fd >= 0 && ReadyToReplace(fd, resolved);
    if (fd >= 0) ::close(fd);
    if (!ready || ::rename(file.c_str(), resolved.c_str()) != 0) {
        messages.ErrorBox("Cannot write to ", target.string());
        return false;
    }
    return true;
}

bool TReplacementFile::Commit() {
    const bool written = fd_ >= 0 && ReadyToReplace(fd_, target_);
    if (!written || (unnamed_ && !LinkUnderHiddenName()) || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        messages_.ErrorBox("Cannot write to ", requested_.string());
        return false;
    }
    committed_ = true;
    removal_.Clear();
    return true;
}
