/*
 * Walks and builds chunks through the virtual Read, Write and Seek, so the same code serves a file
 * descriptor and a memory block. The file position is the shared state: Descend searches from it
 * and leaves it at the found chunk's data, CreateChunk writes a header there, and Ascend moves it
 * past the chunk. Nested created chunks must be ascended innermost first, because a size is
 * measured from the position reached.
 */
#include "riff_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "file_checks.h"
#include "pcm_format.h"
#include "positioned_io.h"

namespace {

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kList = FourCC("LIST");

}  // namespace

bool TRiffFile::Descend(TRiffChunk& chunk, const TRiffChunk* parent, uint32_t id, bool findRiff) {
    // The size counts the form type but dataOffset lies after it, hence the 4: a RIFF chunk at 0
    // with size 36 has dataOffset 12 and ends at 12 - 4 + 36 = 44. The file's size caps a chunk
    // that claims more.
    const uint64_t limit =
        parent ? std::min<uint64_t>(parent->dataOffset - (parent->form ? 4 : 0) + parent->size, FileSize())
               : FileSize();
    for (;;) {
        const uint64_t at = Position();
        if (at + 8 > limit) return false;
        uint8_t header[12];
        if (Read(header, 8) != 8) return false;
        TRiffChunk found;
        found.id = GetLe32(header);
        found.size = GetLe32(header + 4);
        found.dataOffset = at + 8;
        if (found.id == kRiff || found.id == kList) {
            if (found.size < 4 || Read(header + 8, 4) != 4) return false;
            found.form = GetLe32(header + 8);
            found.dataOffset += 4;
        }
        const bool match = findRiff ? (found.id == kRiff && found.form == id) : found.id == id;
        if (match) {
            chunk = found;
            return true;
        }
        // Data of odd size is followed by a pad byte: a chunk at 12 with size 5 puts the next at
        // 26. The sum is 64-bit, so a huge size cannot wrap back into the file. A LIST that does
        // not match is skipped whole, not entered.
        const uint64_t next = at + 8 + uint64_t(found.size) + (found.size & 1);
        if (next > limit || !Seek(next)) return false;
    }
}

bool TRiffFile::Ascend(TRiffChunk& chunk) {
    const uint64_t start = chunk.dataOffset - (chunk.form ? 4 : 0);
    if (chunk.created) {
        // The data ends at the current position, so the caller must stand at the end of what it
        // wrote.
        const uint64_t end = std::max(Position(), start);
        chunk.size = uint32_t(end - start);
        if (chunk.size & 1) {
            const uint8_t pad = 0;
            if (!Seek(end) || Write(&pad, 1) != 1) return false;
        }
        uint8_t size[4];
        PutLe32(size, chunk.size);
        // The size field is the four bytes just before start; the pad byte is not counted in it.
        if (!Seek(start - 4) || Write(size, 4) != 4) return false;
        chunk.created = false;
    }
    return Seek(start + chunk.size + (chunk.size & 1));
}

bool TRiffFile::CreateChunk(TRiffChunk& chunk, bool riff) {
    uint8_t header[12];
    PutLe32(header, riff ? kRiff : chunk.id);
    PutLe32(header + 4, chunk.size);
    size_t bytes = 8;
    if (riff) {
        PutLe32(header + 8, chunk.form);
        bytes = 12;
        chunk.id = kRiff;
    }
    const uint64_t at = Position();
    if (Write(header, bytes) != bytes) return false;
    chunk.dataOffset = at + bytes;
    chunk.created = true;
    return true;
}

TDiskRiffFile::~TDiskRiffFile() { Close(); }

bool TDiskRiffFile::Open(const std::filesystem::path& path, TMode mode) {
    Close();
    int flags = 0;
    switch (mode) {
        case TMode::Read: flags |= O_RDONLY; break;
        case TMode::Update: flags |= O_RDWR | O_CREAT; break;
        case TMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    fd_ = OpenRegularFile(path, flags);
    position_ = 0;
    return fd_ >= 0;
}

void TDiskRiffFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

size_t TDiskRiffFile::Read(void* buffer, size_t count) {
    const size_t done = ReadFullyAt(fd_, buffer, count, position_);
    position_ += done;
    return done;
}

size_t TDiskRiffFile::Write(const void* buffer, size_t count) {
    const size_t done = WriteFullyAt(fd_, buffer, count, position_);
    position_ += done;
    return done;
}

bool TDiskRiffFile::Seek(uint64_t position) {
    if (fd_ < 0) return false;
    position_ = position;
    return true;
}

uint64_t TDiskRiffFile::FileSize() const {
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? uint64_t(st.st_size) : 0;
}

size_t TMemoryRiffFile::Read(void* buffer, size_t count) {
    // Seek accepts positions past the end; without this test the subtraction below would wrap.
    if (position_ >= block_->size()) return 0;
    const size_t n = std::min<size_t>(count, block_->size() - position_);
    std::memcpy(buffer, block_->data() + position_, n);
    position_ += n;
    return n;
}

size_t TMemoryRiffFile::Write(const void* buffer, size_t count) {
    if (!writable_) return 0;
    // A write beyond the end fills the gap before it with zeros.
    if (position_ + count > writable_->size()) writable_->resize(position_ + count);
    std::memcpy(writable_->data() + position_, buffer, count);
    position_ += count;
    return count;
}

bool TMemoryRiffFile::Seek(uint64_t position) {
    position_ = position;
    return true;
}
