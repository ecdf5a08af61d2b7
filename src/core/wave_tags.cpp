#include "wave_tags.h"

#include <fcntl.h>
#include <unistd.h>

#include "app_context.h"
#include "pcm_format.h"
#include "positioned_io.h"
#include "riff_file.h"
#include "wave_header.h"

namespace {

constexpr uint32_t kInfo = FourCC("INFO");
constexpr uint32_t kList = FourCC("LIST");
// Longer values are not tags but something else under a tag's name.
constexpr uint32_t kLongestValue = 1 << 20;

std::optional<TTagField> FieldOfRiffId(uint32_t id) {
    for (const TTagFieldInfo& info : TagFields())
        if (GetLe32(reinterpret_cast<const uint8_t*>(info.riffId)) == id) return info.field;
    return std::nullopt;
}

void ReadInfoItems(TRiffFile& file, const TRiffChunk& list, TSoundTags& tags) {
    const uint64_t end = std::min<uint64_t>(list.dataOffset - 4 + list.size, file.FileSize());
    uint64_t at = list.dataOffset;
    while (at + 8 <= end) {
        uint8_t header[8];
        if (!file.Seek(at) || file.Read(header, 8) != 8) return;
        const uint32_t size = GetLe32(header + 4);
        if (at + 8 + size > end) return;
        const std::optional<TTagField> field = FieldOfRiffId(GetLe32(header));
        if (field && size <= kLongestValue) {
            std::string value(size, '\0');
            if (file.Read(value.data(), size) != size) return;
            tags.Set(*field, TagTextAsUtf8(value));
        }
        at += 8 + uint64_t(size) + (size & 1);
    }
}

}  // namespace

TSoundTags ReadWaveTags(TRiffFile& file) {
    TSoundTags tags;
    TRiffChunk riff, list;
    if (!file.Seek(0) || !file.Descend(riff, nullptr, FourCC("WAVE"), true)) return tags;
    while (file.Descend(list, &riff, kList)) {
        if (list.form == kInfo) ReadInfoItems(file, list, tags);
        if (!file.Ascend(list)) break;
    }
    return tags;
}

TSoundTags ReadWaveTags(const std::filesystem::path& path) {
    TDiskRiffFile file;
    if (!file.Open(path, TDiskRiffFile::TMode::Read)) return {};
    return ReadWaveTags(file);
}

std::vector<uint8_t> BuildInfoList(const TSoundTags& tags) {
    if (tags.Empty()) return {};
    std::vector<uint8_t> list(12);
    for (const TTagFieldInfo& info : TagFields()) {
        const std::string& value = tags.Get(info.field);
        if (value.empty()) continue;
        const uint32_t size = uint32_t(value.size() + 1);
        uint8_t header[8];
        PutLe32(header, GetLe32(reinterpret_cast<const uint8_t*>(info.riffId)));
        PutLe32(header + 4, size);
        list.insert(list.end(), header, header + 8);
        list.insert(list.end(), value.begin(), value.end());
        list.resize(list.size() + 1 + (size & 1), 0);
    }
    PutLe32(list.data(), kList);
    PutLe32(list.data() + 4, uint32_t(list.size() - 8));
    PutLe32(list.data() + 8, kInfo);
    return list;
}

bool WriteWaveTags(TMessages& messages, const std::filesystem::path& path, uint32_t dataSize, const TSoundTags& tags) {
    const uint64_t dataEnd = uint64_t(kWaveHeaderBytes) + dataSize + (dataSize & 1);
    std::vector<uint8_t> list = BuildInfoList(tags);
    if (dataEnd + list.size() - 8 > UINT32_MAX) list.clear();
    std::vector<uint8_t> tail(size_t(dataSize & 1), 0);
    tail.insert(tail.end(), list.begin(), list.end());
    uint8_t riffSize[4];
    PutLe32(riffSize, uint32_t(dataEnd + list.size() - 8));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 &&
                    WriteFullyAt(fd, tail.data(), tail.size(), kWaveHeaderBytes + uint64_t(dataSize)) == tail.size() &&
                    ::ftruncate(fd, off_t(dataEnd + list.size())) == 0 && WriteFullyAt(fd, riffSize, 4, 4) == 4;
    const bool closed = fd >= 0 && ::close(fd) == 0;
    if (ok && closed) return true;
    messages.ErrorBox("Cannot write to ", path.string());
    return false;
}
