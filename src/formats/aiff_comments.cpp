#include "aiff_comments.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "core/positioned_io.h"
#include "core/sound_tags.h"

namespace {

// A chunk's size is a count of bytes; a Comments chunk of more is not one.
constexpr uint32_t kLongestChunk = 1 << 20;

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Each comment: a time stamp (4 bytes), a marker (2), its length (2) and its text, padded to an even size.
std::string CommentsOf(const std::vector<uint8_t>& body) {
    std::string text;
    if (body.size() < 2) return text;
    size_t at = 2;
    for (uint16_t n = Be16(body.data()); n > 0 && at + 8 <= body.size(); --n) {
        const size_t length = Be16(&body[at + 6]);
        at += 8;
        if (at + length > body.size()) break;
        // sox pads an odd text with a space of its own.
        std::string comment(body.begin() + long(at), body.begin() + long(at + length));
        while (!comment.empty() && comment.back() == ' ') comment.pop_back();
        if (!text.empty()) text += '\n';
        text += TagTextAsUtf8(comment);
        at += length + (length & 1);
    }
    return text;
}

}  // namespace

std::string ReadAiffComments(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string comments;
    uint8_t head[12];
    if (ReadFullyAt(fd, head, 12, 0) == 12 && std::string(reinterpret_cast<char*>(head), 4) == "FORM" &&
        (std::string(reinterpret_cast<char*>(head) + 8, 4) == "AIFF" ||
         std::string(reinterpret_cast<char*>(head) + 8, 4) == "AIFC")) {
        const uint64_t end = uint64_t(Be32(head + 4)) + 8;
        uint64_t at = 12;
        uint8_t chunk[8];
        while (at + 8 <= end && ReadFullyAt(fd, chunk, 8, at) == 8) {
            const uint32_t size = Be32(chunk + 4);
            if (std::string(reinterpret_cast<char*>(chunk), 4) == "COMT" && size <= kLongestChunk) {
                std::vector<uint8_t> body(size);
                if (ReadFullyAt(fd, body.data(), size, at + 8) == size) comments = CommentsOf(body);
                break;
            }
            at += 8 + uint64_t(size) + (size & 1);
        }
    }
    ::close(fd);
    return comments;
}
