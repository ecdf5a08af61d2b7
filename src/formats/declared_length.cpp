#include "declared_length.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/positioned_io.h"

namespace {

// Chunks looked at before the sound chunk, at most: a hostile file ends the walk.
constexpr int kMaxChunks = 4096;
// Writers into a pipe, which cannot go back to the header, leave 0, 0x7FFFF000
// or 0xFFFFFFFF as a 32-bit size: from here up a size says nothing.
constexpr uint64_t kPlaceholderSizes = 0x7FFFF000;
constexpr uint32_t kRf64Size = 0xFFFFFFFF;  // the size is in the ds64 chunk

uint64_t Number(const uint8_t* bytes, int count, bool bigEndian) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= uint64_t(bytes[bigEndian ? count - 1 - i : i]) << (8 * i);
    return value;
}

// How a container lays out its chunks.
struct TLayout {
    uint64_t first;      // offset of the first chunk
    int idBytes;         // 4, or a 16-byte GUID of which the first 4 bytes name it
    int sizeBytes;       // 4 or 8
    bool bigEndian;
    bool sizeHasHeader;  // the size counts the chunk's own id and size
    uint64_t align;      // chunks start on multiples of this
    const char* sound;   // the sound chunk's id
};

class TChunkWalk {
public:
    TChunkWalk(int fd, uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {}

    // Whether the sound chunk's declared end lies past the file's end.
    bool SoundCutShort(const TLayout& layout) {
        uint64_t at = layout.first, rf64Size = 0;
        const uint64_t header = uint64_t(layout.idBytes + layout.sizeBytes);
        for (int chunk = 0; chunk < kMaxChunks && at + header <= fileSize_; ++chunk) {
            uint8_t bytes[24];
            if (ReadFullyAt(fd_, bytes, size_t(header), at) != header) return false;
            const uint64_t size = Number(bytes + layout.idBytes, layout.sizeBytes, layout.bigEndian);
            if (std::memcmp(bytes, "ds64", 4) == 0 && size >= 16) {
                uint8_t sizes[16];
                if (ReadFullyAt(fd_, sizes, 16, at + header) != 16) return false;
                rf64Size = Number(sizes + 8, 8, false);
            }
            if (std::memcmp(bytes, layout.sound, 4) == 0) {
                uint64_t content = layout.sizeHasHeader ? size - std::min(size, header) : size;
                if (layout.sizeBytes == 4 && size == kRf64Size && rf64Size > 0) content = rf64Size;
                else if (layout.sizeBytes == 4 && size >= kPlaceholderSizes) return false;
                return content > 0 && fileSize_ - (at + header) < content;
            }
            const uint64_t length = layout.sizeHasHeader ? size : header + size;
            if (length < header || length > fileSize_) return false;
            at += (length + layout.align - 1) / layout.align * layout.align;
        }
        return false;
    }

private:
    int fd_;
    uint64_t fileSize_;
};

}  // namespace

bool SoundChunkCutShort(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    uint8_t head[12] = {};
    bool cut = false;
    if (::fstat(fd, &st) == 0 && ReadFullyAt(fd, head, sizeof head, 0) == sizeof head) {
        TChunkWalk walk(fd, uint64_t(st.st_size));
        const auto starts = [&](const char* a, const char* b) {
            return std::memcmp(head, a, 4) == 0 && std::memcmp(head + 8, b, 4) == 0;
        };
        if (starts("RIFF", "WAVE") || starts("RF64", "WAVE") || starts("BW64", "WAVE"))
            cut = walk.SoundCutShort({12, 4, 4, false, false, 2, "data"});
        else if (starts("RIFX", "WAVE"))
            cut = walk.SoundCutShort({12, 4, 4, true, false, 2, "data"});
        else if (starts("FORM", "AIFF") || starts("FORM", "AIFC"))
            cut = walk.SoundCutShort({12, 4, 4, true, false, 2, "SSND"});
        else if (std::memcmp(head, "riff", 4) == 0)
            cut = walk.SoundCutShort({40, 16, 8, false, true, 8, "data"});
    }
    ::close(fd);
    return cut;
}
