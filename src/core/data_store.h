#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "memory_block.h"
#include "termination_cleanup.h"
#include "write_behind.h"

class TStatusLine;

// Told of every change to the bytes of a store's file, whoever makes it:
// writes through the store, its window write-backs and copies into it.
class TStoreWatcher {
public:
    virtual ~TStoreWatcher() = default;
    // Bytes [offset, offset + count) of the file now hold data (null: they
    // changed, and what they hold is not at hand).
    virtual void Written(uint32_t offset, const uint8_t* data, uint32_t count) = 0;
    // The file is now size bytes long as the store knows it.
    virtual void Resized(uint32_t size) = 0;
};

// Byte access to a take's file through two 64000-byte cache windows: the
// read window follows reads, the write window follows writes. Sizes and
// offsets are bytes from the start of the file, header included.
class TAppContext;

class TDataStore {
public:
    static constexpr uint32_t kWindowBytes = 64000;
    static constexpr uint32_t kMoveChunk = 64000;

    TDataStore(TAppContext& services, const std::filesystem::path& directory, int16_t takeNumber, bool directEdit);
    ~TDataStore();
    TDataStore(const TDataStore&) = delete;
    TDataStore& operator=(const TDataStore&) = delete;

    bool Open();
    void Close();
    int16_t OpenCount() const { return openCount_; }
    // Writes the dirty windows back now, keeping them; false when a write failed.
    bool Flush();
    // Failed writes to the file so far: an operation compares the count
    // before and after itself. A failed write-back of a window is reported
    // ("Cannot write to temporary file.") once while the store stays open.
    uint32_t WriteFailures() const { return writeFailures_; }

    uint8_t ReadByte(uint32_t offset) {
        if (offset - read_.start < read_.end - read_.start) return read_.data[offset - read_.start];
        return ReadByteMiss(offset);
    }
    void WriteByte(uint32_t offset, uint8_t value) {
        if (offset - write_.start < write_.end - write_.start) {
            write_.data[offset - write_.start] = value;
            write_.dirty = true;
            if (offset - read_.start < read_.end - read_.start) read_.data[offset - read_.start] = value;
            return;
        }
        if (offset - read_.start < read_.end - read_.start) {
            read_.data[offset - read_.start] = value;
            read_.dirty = true;
            return;
        }
        WriteByteMiss(offset, value);
    }

    // The n bytes at offset inside the window that holds them all, or null:
    // two-byte samples then need one window test, not two.
    const uint8_t* ReadPointer(uint32_t offset, uint32_t n) const {
        const uint32_t at = offset - read_.start;
        return at < read_.end - read_.start && read_.end - offset >= n ? read_.data + at : nullptr;
    }
    // Writable bytes [offset, offset + n) in the one window that holds them
    // while the other holds none of them (so no copy can go stale), or null.
    uint8_t* WritePointer(uint32_t offset, uint32_t n) {
        if (Covers(write_, offset, n) && !Touches(read_, offset, n)) {
            write_.dirty = true;
            return write_.data + (offset - write_.start);
        }
        if (Covers(read_, offset, n) && !Touches(write_, offset, n)) {
            read_.dirty = true;
            return read_.data + (offset - read_.start);
        }
        return nullptr;
    }

    // Bytes [offset, offset + bytes) of the file in the read window, for
    // reading and writing in place: bytes is what the window holds from
    // offset on, cut to a whole number of units, and at least one unit, or
    // reach bytes (up to the window's size) where the file has them (the
    // window is moved to begin at offset when it holds less). The write
    // window is emptied first where it holds any of these bytes, so no copy
    // can go stale, and the read window counts as written. Valid until the
    // next access to the store; a pump may make one. Null past the size.
    uint8_t* EditSpan(uint32_t offset, uint32_t unit, uint32_t& bytes, uint32_t reach = 0) {
        const uint32_t at = offset - read_.start;
        if (!(at < read_.end - read_.start && read_.end - offset >= std::max(unit, reach)) ||
            Touches(write_, offset, read_.end - offset))
            return EditSpanMiss(offset, unit, bytes, reach);
        read_.dirty = true;
        bytes = (read_.end - offset) / unit * unit;
        return read_.data + at;
    }

    // Bytes [offset, offset + bytes) of the file in the read window, to be
    // read only: as EditSpan, without counting as written (the read window
    // always holds what the file holds, writes included). Null past the size.
    const uint8_t* ReadSpan(uint32_t offset, uint32_t unit, uint32_t& bytes) {
        const uint32_t at = offset - read_.start;
        if (!(at < read_.end - read_.start && read_.end - offset >= unit)) return ReadSpanMiss(offset, unit, bytes);
        bytes = (read_.end - offset) / unit * unit;
        return read_.data + at;
    }

    bool ReadBlock(uint32_t offset, void* buffer, uint32_t count);
    bool WriteBlock(uint32_t offset, const void* buffer, uint32_t count);
    // Copies count bytes of another file (from sourceOffset) into this
    // store's file at offset, by name, with progress and Escape
    // (CopyFileRange); the store need not be open.
    bool CopyIn(uint32_t offset, const std::filesystem::path& source, uint64_t sourceOffset, uint32_t count,
                TStatusLine* status, const std::string& text);
    bool MoveBlock(uint32_t source, uint32_t destination, uint32_t count, const std::string& text,
                   TStatusLine* status);

    const std::filesystem::path& Path() const { return path_; }
    void SetPath(const std::filesystem::path& path);
    // Makes the store read a file that is not its own, whose byte 44 lies
    // shift bytes further on, and never write or remove it.
    void ReadInPlace(const std::filesystem::path& path, uint64_t shift);
    // Where the store's byte offset lies in its file.
    uint64_t FileOffset(uint32_t offset) const { return offset + shift_; }
    bool DirectEdit() const { return directEdit_; }
    void SetDirectEdit(bool directEdit);
    // The file is to be flushed and moved into place (a batch take saved as
    // its output): what is written to it starts on its way to the disk at once.
    void SetWriteBehind() { writeBehind_ = true; }
    // Leaves a temporary file on disk when the store goes: kept for recovery.
    void KeepFile() { kept_ = true; }
    uint32_t StoreSize() const { return size_; }
    void SetStoreSize(uint32_t size) {
        size_ = size;
        if (watcher_) watcher_->Resized(size);
    }
    // The one watcher of the file's changes, or none.
    void SetWatcher(TStoreWatcher* watcher) { watcher_ = watcher; }

    struct TWindowRange {
        uint32_t start, end;
    };
    TWindowRange ReadWindow() const { return {read_.start, read_.end}; }
    TWindowRange WriteWindow() const { return {write_.start, write_.end}; }

    // Holds the lock that marks the temporary file as this live take's, once
    // the file exists.
    void LockTemporaryFile();

    // "DATA<n>.TMP" in the directory.
    static std::filesystem::path TemporaryPath(const std::filesystem::path& directory, int16_t takeNumber);

private:
    TAppContext& services_;
    struct TWindow {
        TGlobalBlock block;
        uint8_t* data = nullptr;
        uint32_t start = 0;
        uint32_t end = 0;
        bool dirty = false;
    };

    static bool Covers(const TWindow& w, uint32_t offset, uint32_t n) {
        return offset - w.start < w.end - w.start && w.end - offset >= n;
    }
    static bool Touches(const TWindow& w, uint32_t offset, uint32_t n) {
        return offset < w.end && offset + n > w.start;
    }
    uint8_t ReadByteMiss(uint32_t offset);
    void WriteByteMiss(uint32_t offset, uint8_t value);
    // The read window holding at least a unit, or reach bytes where the file
    // has them, from offset (moved to begin there when it holds less): the
    // pointer and bytes as the spans give them; null past the size.
    uint8_t* SpanInReadWindow(uint32_t offset, uint32_t unit, uint32_t& bytes, uint32_t reach);
    uint8_t* EditSpanMiss(uint32_t offset, uint32_t unit, uint32_t& bytes, uint32_t reach);
    const uint8_t* ReadSpanMiss(uint32_t offset, uint32_t unit, uint32_t& bytes);
    // Writes back what the window holds (when dirty) and empties it.
    void Empty(TWindow& window);
    // centred: the window holds 32000 bytes before the offset where it can
    // (reads and writes that move either way); otherwise it begins there
    // (spans that walk forwards).
    void Refill(uint32_t offset, TWindow& window, bool centred = true);
    bool WriteBack(const TWindow& window);
    // Moves count bytes within the file in the kernel, where nothing needs
    // to see them on their way (no watcher) and the two ranges do not
    // overlap; false when it did not.
    bool KernelMove(uint32_t source, uint32_t destination, uint32_t count);
    void Notify(uint32_t offset, const void* data, uint32_t count, bool written);
    // Writes back every dirty window and clears its flag.
    bool WriteBackDirty();
    void NoteFailedWrite(bool report);
    // The write-behind of the file, when it has one, else null.
    TWriteBehind* Behind();
    // After bytes were written into the file.
    void SendOnItsWay(uint32_t offset, uint32_t count) {
        if (TWriteBehind* behind = Behind()) behind->Written(FileOffset(offset), count);
    }

    TWindow read_;
    TWindow write_;
    int fd_ = -1;
    // Held on a temporary file for the take's whole life: a temporary take
    // that nobody holds is one left by a crash (take_recovery.h).
    int lockFd_ = -1;
    // A temporary file goes with the program, whatever ends it.
    void UpdateRemoval();

    bool directEdit_;
    bool kept_ = false;
    bool readOnly_ = false;
    bool writeBehind_ = false;
    std::unique_ptr<TWriteBehind> behind_;  // of path_, made on the first write
    uint64_t shift_ = 0;
    std::filesystem::path path_;
    TRemovedOnTermination removal_;
    int16_t openCount_ = 0;
    uint32_t size_ = 0;
    TStoreWatcher* watcher_ = nullptr;
    uint32_t writeFailures_ = 0;
    bool failureReported_ = false;
};
