#include "data_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include "app_context.h"
#include "file_transfer.h"
#include "positioned_io.h"
#include "status_line.h"


std::filesystem::path TDataStore::TemporaryPath(const std::filesystem::path& directory, int16_t takeNumber) {
    return directory / ("DATA" + std::to_string(takeNumber) + ".TMP");
}

TDataStore::TDataStore(TAppContext& services, const std::filesystem::path& directory, int16_t takeNumber,
                       bool directEdit)
    : services_(services), directEdit_(directEdit) {
    if (directEdit) return;
    path_ = TemporaryPath(directory, takeNumber);
    UpdateRemoval();
    LockTemporaryFile();
}

void TDataStore::SetPath(const std::filesystem::path& path) {
    path_ = path;
    // The write-behind holds a descriptor of the old path; the next write makes one for the new
    // path.
    behind_.reset();
    UpdateRemoval();
}

TWriteBehind* TDataStore::Behind() {
    if (!writeBehind_) return nullptr;
    if (!behind_) behind_ = std::make_unique<TWriteBehind>(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    return behind_.get();
}

void TDataStore::SetDirectEdit(bool directEdit) {
    directEdit_ = directEdit;
    UpdateRemoval();
}

// Only a temporary file of the store's own may be removed at termination. Call this after each
// change of the path or of either flag.
void TDataStore::UpdateRemoval() {
    if (directEdit_ || readOnly_) removal_.Clear();
    else removal_.Set(path_);
}

void TDataStore::ReadInPlace(const std::filesystem::path& path, uint64_t shift) {
    // The lock belonged to the temporary file, which the store now leaves for a file it does not
    // own.
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    path_ = path;
    readOnly_ = true;
    shift_ = shift;
    UpdateRemoval();
}

void TDataStore::LockTemporaryFile() {
    if (lockFd_ >= 0) return;
    lockFd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_EX | LOCK_NB);
}

TDataStore::~TDataStore() {
    while (openCount_ > 0) Close();
    if (!directEdit_ && !readOnly_ && !kept_ && !path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    // Released after the removal, so the temporary file is not seen unlocked while it is about to
    // go.
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool TDataStore::Open() {
    if (openCount_ == 0) {
        const bool buffers = read_.block.Allocate(kWindowBytes) && write_.block.Allocate(kWindowBytes);
        read_.data = read_.block.Lock();
        write_.data = write_.block.Lock();
        fd_ = buffers ? ::open(path_.c_str(), (readOnly_ ? O_RDONLY : O_RDWR) | O_CLOEXEC) : -1;
        if (!read_.data || !write_.data || fd_ < 0) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            read_.block.Allocate(0);
            write_.block.Allocate(0);
            read_.data = write_.data = nullptr;
            services_.ErrorBox("Cannot access disk.", "");
            return false;
        }
        read_.start = read_.end = write_.start = write_.end = 0;
        read_.dirty = write_.dirty = false;
        failureReported_ = false;
    }
    ++openCount_;
    return true;
}

void TDataStore::Close() {
    if (openCount_ == 0) return;
    if (openCount_ == 1) {
        // Must come before the descriptor is closed, as the windows may hold bytes that are not in
        // the file yet.
        WriteBackDirty();
        ::close(fd_);
        fd_ = -1;
        read_.block.Allocate(0);
        write_.block.Allocate(0);
        read_.data = write_.data = nullptr;
        read_.start = read_.end = write_.start = write_.end = 0;
    }
    --openCount_;
}

bool TDataStore::WriteBack(const TWindow& window) {
    const uint32_t count = window.end - window.start;
    const bool written = WriteFullyAt(fd_, window.data, count, FileOffset(window.start)) == count;
    if (written) SendOnItsWay(window.start, count);
    Notify(window.start, window.data, count, written);
    return written;
}

// What a failed write leaves in the file is not known.
void TDataStore::Notify(uint32_t offset, const void* data, uint32_t count, bool written) {
    if (watcher_ && count > 0) watcher_->Written(offset, written ? static_cast<const uint8_t*>(data) : nullptr, count);
}

void TDataStore::NoteFailedWrite(bool report) {
    ++writeFailures_;
    if (!report || failureReported_) return;
    failureReported_ = true;
    services_.ErrorBox("Cannot write to temporary file.", "");
}

bool TDataStore::WriteBackDirty() {
    // The write window first: where both hold a byte, the read window's copy is the same.
    bool written = true;
    for (TWindow* window : {&write_, &read_}) {
        if (!window->dirty) continue;
        window->dirty = false;
        if (WriteBack(*window)) continue;
        written = false;
        NoteFailedWrite(true);
    }
    return written;
}

bool TDataStore::Flush() { return openCount_ == 0 || WriteBackDirty(); }

void TDataStore::Refill(uint32_t offset, TWindow& window, bool centred) {
    WriteBackDirty();
    const uint32_t before = centred ? kWindowBytes / 2 : 0;
    if (size_ < kWindowBytes) {
        window.start = 0;
        window.end = size_;
    } else {
        if (offset < before) window.start = 0;
        else if (uint64_t(offset) - before + kWindowBytes > size_) window.start = size_ - kWindowBytes;
        else window.start = offset - before;
        window.end = window.start + kWindowBytes;
    }
    const uint32_t count = window.end - window.start;
    if (ReadFullyAt(fd_, window.data, count, FileOffset(window.start)) != count)
        services_.ErrorBox("Cannot read from temporary file.", "");
}

void TDataStore::Empty(TWindow& window) {
    if (window.dirty) {
        window.dirty = false;
        if (!WriteBack(window)) NoteFailedWrite(true);
    }
    window.start = window.end = 0;
}

uint8_t* TDataStore::SpanInReadWindow(uint32_t offset, uint32_t unit, uint32_t& bytes, uint32_t reach) {
    bytes = 0;
    if (offset >= size_) return nullptr;
    const uint32_t want = std::max(unit, std::min({reach, kWindowBytes, size_ - offset}));
    // The unsigned subtraction tests both ends at once: an offset before the window wraps to a
    // huge value and fails. The span then begins at offset where the file allows, since its users
    // walk forwards.
    if (!(offset - read_.start < read_.end - read_.start && read_.end - offset >= want)) Refill(offset, read_, false);
    // Cut to whole units: with units of 4, 63002 bytes held give 63000.
    bytes = (read_.end - offset) / unit * unit;
    return read_.data + (offset - read_.start);
}

uint8_t* TDataStore::EditSpanMiss(uint32_t offset, uint32_t unit, uint32_t& bytes, uint32_t reach) {
    uint8_t* data = SpanInReadWindow(offset, unit, bytes, reach);
    if (!data) return nullptr;
    // Nothing is lost by emptying only now. A refill has already written back the pending bytes,
    // and WriteByte copies into the read window whatever both windows hold.
    if (Touches(write_, offset, read_.end - offset)) Empty(write_);
    read_.dirty = true;
    return data;
}

const uint8_t* TDataStore::ReadSpanMiss(uint32_t offset, uint32_t unit, uint32_t& bytes) {
    return SpanInReadWindow(offset, unit, bytes, 0);
}

uint8_t TDataStore::ReadByteMiss(uint32_t offset) {
    if (offset - write_.start < write_.end - write_.start) return write_.data[offset - write_.start];
    // Reading past the size gives 0 and leaves the windows where they are.
    if (offset >= size_) return 0;
    Refill(offset, read_);
    return read_.data[offset - read_.start];
}

void TDataStore::WriteByteMiss(uint32_t offset, uint8_t value) {
    // A single byte never extends the store; past the size it is dropped.
    if (offset >= size_) return;
    Refill(offset, write_);
    write_.data[offset - write_.start] = value;
    write_.dirty = true;
    if (offset - read_.start < read_.end - read_.start) read_.data[offset - read_.start] = value;
}

bool TDataStore::ReadBlock(uint32_t offset, void* buffer, uint32_t count) {
    if (fd_ < 0) return false;
    return ReadFullyAt(fd_, buffer, count, FileOffset(offset)) == count;
}

bool TDataStore::WriteBlock(uint32_t offset, const void* buffer, uint32_t count) {
    if (fd_ < 0) return false;
    const uint32_t written = uint32_t(WriteFullyAt(fd_, buffer, count, FileOffset(offset)));
    // A partial write still extends the size by the bytes that arrived.
    size_ = std::max(size_, offset + written);
    if (written != count) NoteFailedWrite(false);
    else SendOnItsWay(offset, count);
    Notify(offset, buffer, count, written == count);
    return written == count;
}

bool TDataStore::CopyIn(uint32_t offset, const std::filesystem::path& source, uint64_t sourceOffset, uint32_t count,
                        TStatusLine* status, const std::string& text) {
    const TChunkWritten arrived = [this](uint64_t at, const uint8_t* data, size_t n) {
        const uint32_t storeOffset = uint32_t(at - FileOffset(0));
        size_ = std::max(size_, uint32_t(storeOffset + n));
        Notify(storeOffset, data, uint32_t(n), data != nullptr);
    };
    return CopyFileRange(services_, path_, source, int64_t(FileOffset(offset)), int64_t(sourceOffset), count, status,
                         text, watcher_ ? arrived : TChunkWritten(), Behind());
}

bool TDataStore::KernelMove(uint32_t source, uint32_t destination, uint32_t count) {
    // The distance must be at least count, or the ranges overlap: moving 64000 bytes from 1000 to
    // 50000 is left to the buffer.
    if (watcher_ || fd_ < 0 || (source > destination ? source - destination : destination - source) < count)
        return false;
    off_t from = off_t(FileOffset(source)), to = off_t(FileOffset(destination));
    for (uint32_t left = count; left > 0;) {
        // The call advances both offsets itself and may copy less than asked, hence the loop.
        const ssize_t done = ::copy_file_range(fd_, &from, fd_, &to, left, 0);
        if (done <= 0) return false;  // the buffer moves it all again, and reports what fails
        left -= uint32_t(done);
    }
    SendOnItsWay(destination, count);
    size_ = std::max(size_, destination + count);
    return true;
}

bool TDataStore::MoveBlock(uint32_t source, uint32_t destination, uint32_t count, const std::string& text,
                           TStatusLine* status) {
    TGlobalBlock block;
    uint8_t* buffer = block.Allocate(kMoveChunk) ? block.Lock() : nullptr;
    if (!buffer) {
        services_.ErrorBox("Unable to lock IO buffers", "");
        return false;
    }
    services_.PumpPaints();
    const bool forwards = source > destination;
    // The first chunk that fails ends the move: a chunk moved after it would
    // overwrite bytes that the failed one still had to carry.
    const auto move = [&](uint32_t at, uint32_t n) {
        if (KernelMove(source + at, destination + at, n)) return true;
        if (ReadBlock(source + at, buffer, n) && WriteBlock(destination + at, buffer, n)) return true;
        services_.ErrorBox("Cannot write to temporary file.", "");
        return false;
    };
    uint32_t k = 0;
    for (; uint64_t(k + 1) * kMoveChunk < count; ++k) {
        if (!move(forwards ? k * kMoveChunk : count - (k + 1) * kMoveChunk, kMoveChunk)) return false;
        if (status)
            status->SetTextF("%s - %d%% done", text.c_str(),
                             int(uint64_t(k + 1) * kMoveChunk * 100 / count));
    }
    const uint32_t rest = count - k * kMoveChunk;
    return rest == 0 || move(forwards ? k * kMoveChunk : 0, rest);
}
