/*
 * Finds out whether the last frame of an MPEG audio file runs past the end of its data, without
 * decoding anything. MpegEndsInsideAFrame first sets the bounds by leaving out the tags at either
 * end, then hops from header to header by the length FrameBytes works out. A failed read or an
 * unknown header ends the walk with the answer false.
 */
#include "mp3_frames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The length in bytes of the frame whose 4-byte header this is, 0 when it is none.
uint32_t FrameBytes(const uint8_t h[4]) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    const int version = (h[1] >> 3) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    const int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    const int padding = (h[2] >> 1) & 1;
    // These values are reserved, except bit rate index 0, the free format, whose header does not
    // tell the length. Rejecting them also keeps the table indexes below in range.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
    static const uint16_t kBitrates[2][3][15] = {
        // MPEG 1: layers I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG 2 and 2.5
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const uint32_t kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    // MPEG 2 halves the rate and MPEG 2.5 quarters it: 44100, 22050, 11025.
    const uint32_t rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const uint32_t bitrate = uint32_t(kBitrates[mpeg1 ? 0 : 1][3 - layer][bitrateIndex]) * 1000;
    if (layer == 3) return (12 * bitrate / rate + uint32_t(padding)) * 4;
    const uint32_t perFrame = layer == 1 && !mpeg1 ? 72 : 144;
    // MPEG 1 layer III at 128 kbit/s and 44100 Hz: 144 × 128000 / 44100 gives 417, or 418 with
    // padding.
    return perFrame * bitrate / rate + uint32_t(padding);
}

bool ReadAt(int fd, uint64_t offset, uint8_t* out, size_t n) {
    return ::pread(fd, out, n, off_t(offset)) == ssize_t(n);
}

}  // namespace

bool MpegEndsInsideAFrame(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // A failed fstat leaves end at 0, so no frame is walked.
    uint64_t end = ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    uint8_t bytes[10];
    uint64_t at = 0;
    if (ReadAt(fd, 0, bytes, 10) && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
        // A synchsafe size of the tag after its 10-byte header, and a footer when flagged.
        const uint64_t size = (uint64_t(bytes[6] & 0x7F) << 21) | (uint64_t(bytes[7] & 0x7F) << 14) |
                              (uint64_t(bytes[8] & 0x7F) << 7) | uint64_t(bytes[9] & 0x7F);
        // Seven bits count per size byte: 0, 0, 2, 1 means 257, so the frames start at 267, or 277
        // with a footer.
        at = 10 + size + ((bytes[5] & 0x10) ? 10 : 0);
    }
    if (end >= 128 && ReadAt(fd, end - 128, bytes, 3) && bytes[0] == 'T' && bytes[1] == 'A' && bytes[2] == 'G')
        end -= 128;
    bool cut = false;
    while (at + 4 <= end) {
        if (!ReadAt(fd, at, bytes, 4)) break;
        const uint32_t length = FrameBytes(bytes);
        // Also guarantees progress, as a length of 0 would loop forever.
        if (length < 4) break;
        if (at + length > end) {
            cut = true;
            break;
        }
        at += length;
    }
    ::close(fd);
    return cut;
}
