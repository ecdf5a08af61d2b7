#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
           (uint32_t(uint8_t(s[3])) << 24);
}

struct TRiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;        // bytes of the chunk's data, form type included
    uint32_t form = 0;        // form type of a "RIFF" or "LIST" chunk
    uint64_t dataOffset = 0;  // file offset of the data (after the form type for RIFF)
    bool created = false;     // made by CreateChunk: Ascend writes its size
};

// Chunk-level access to a RIFF file held on disk or in memory: descend into a
// chunk, ascend out of it, create one. Every read is bounds-checked against the
// enclosing chunk and the file's end.
class TRiffFile {
public:
    virtual ~TRiffFile() = default;

    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t count) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Position() const = 0;
    virtual uint64_t FileSize() const = 0;
    virtual bool IsMemory() const = 0;

    // Finds the next chunk with the id (a "RIFF" chunk with the form type when
    // findRiff) inside the parent, or inside the whole file without one.
    bool Descend(TRiffChunk& chunk, const TRiffChunk* parent, uint32_t id, bool findRiff = false);
    // Leaves the chunk: positions after it (and its pad byte); a created chunk
    // gets its size fixed and, when odd, a zero pad byte.
    bool Ascend(TRiffChunk& chunk);
    // Writes a chunk header at the current position (with the form type for RIFF).
    bool CreateChunk(TRiffChunk& chunk, bool riff = false);
};

class TDiskRiffFile : public TRiffFile {
public:
    enum class TMode { Read, Update, Create };  // Update creates a missing file, never truncates

    TDiskRiffFile() = default;
    ~TDiskRiffFile() override;
    bool Open(const std::filesystem::path& path, TMode mode);
    void Close();

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    bool Seek(uint64_t position) override;
    uint64_t Position() const override { return position_; }
    uint64_t FileSize() const override;
    bool IsMemory() const override { return false; }

private:
    int fd_ = -1;
    uint64_t position_ = 0;
};

// A RIFF file over a block of memory (a clipboard image); writes past the
// end grow the block.
class TMemoryRiffFile : public TRiffFile {
public:
    explicit TMemoryRiffFile(std::vector<uint8_t>& block) : block_(&block), writable_(&block) {}
    // Over an image that belongs to someone else: reads only.
    explicit TMemoryRiffFile(const std::vector<uint8_t>& block) : block_(&block) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    bool Seek(uint64_t position) override;
    uint64_t Position() const override { return position_; }
    uint64_t FileSize() const override { return block_->size(); }
    bool IsMemory() const override { return true; }

private:
    const std::vector<uint8_t>* block_;
    std::vector<uint8_t>* writable_ = nullptr;
    uint64_t position_ = 0;
};
