#include "take_recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "extremes_summary.h"
#include "file_transfer.h"
#include "riff_file.h"
#include "wave_header.h"

namespace fs = std::filesystem;

namespace {

// The take number of "DATA<n>.TMP", or -1.
long TakeNumberOf(const fs::path& path) {
    static const std::regex name("DATA([0-9]{1,5})\\.TMP");
    std::smatch match;
    const std::string file = path.filename().string();
    return std::regex_match(file, match, name) ? std::strtol(match[1].str().c_str(), nullptr, 10) : -1;
}

// Whether a live take holds the file: its lock cannot be taken.
bool HeldByALiveTake(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The format in the file's first 44 bytes, as every take writes them.
bool ReadTakeFormat(const fs::path& path, TPcmFormat& format) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t header[kWaveHeaderBytes];
    const bool read = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    if (!read || GetLe32(header) != FourCC("RIFF") || GetLe32(header + 8) != FourCC("WAVE") ||
        GetLe32(header + 12) != FourCC("fmt ") || GetLe32(header + 36) != FourCC("data"))
        return false;
    format = TPcmFormat::FromBytes(header + 20);
    return IsUsableTakeFormat(format);
}

}  // namespace

std::vector<TOrphanTake> FindOrphanTakes(const fs::path& directory) {
    std::vector<std::pair<long, TOrphanTake>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        const long number = TakeNumberOf(entry.path());
        if (number < 0 || !entry.is_regular_file(ec) || HeldByALiveTake(entry.path())) continue;
        TOrphanTake orphan;
        orphan.path = entry.path();
        if (!ReadTakeFormat(orphan.path, orphan.format)) continue;
        const uint64_t size = FileSizeOf(orphan.path);
        orphan.frames = size > kWaveHeaderBytes ? uint32_t((size - kWaveHeaderBytes) / orphan.format.blockAlign) : 0;
        found.emplace_back(number, orphan);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TOrphanTake> orphans;
    for (auto& [number, orphan] : found) orphans.push_back(std::move(orphan));
    return orphans;
}

bool RepairOrphanTake(const TOrphanTake& orphan) {
    const uint32_t bytes = orphan.frames * orphan.format.blockAlign;
    return ChangeFileSize(orphan.path, uint64_t(bytes) + kWaveHeaderBytes) &&
           WriteWaveHeader(orphan.path, orphan.format, bytes);
}

void DiscardOrphanTake(const TOrphanTake& orphan) {
    std::error_code ignored;
    fs::remove(orphan.path, ignored);
    const long number = TakeNumberOf(orphan.path);
    fs::remove(orphan.path.parent_path() / ("undo" + std::to_string(number) + ".tmp"), ignored);
    for (const fs::path& summary : TExtremesSummary::Paths(orphan.path.parent_path(), int16_t(number)))
        fs::remove(summary, ignored);
}
