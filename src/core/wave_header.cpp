#include "wave_header.h"

#include <algorithm>

#include "app_context.h"
#include "file_checks.h"
#include "riff_file.h"

namespace {

constexpr uint32_t kWave = FourCC("WAVE");
constexpr uint32_t kFmt = FourCC("fmt ");
constexpr uint32_t kData = FourCC("data");
// The fmt body of the extensible format: the sub-format GUID starts at byte 24.
constexpr uint32_t kExtensibleBytes = 40;
constexpr uint32_t kSubFormatOffset = 24;

// Reads the chunks; failures are reported by the caller through `fail`.
enum class TReadFailure { None, NotWave, NoFormat, FormatShort, NoData, EmptyData };

// Fills info as it goes, so after a failure info may hold a format but no data range; rely on it
// only when the result is None.
TReadFailure ReadChunks(TRiffFile& file, TWaveInfo& info) {
    TRiffChunk riff, fmt, data;
    if (!file.Seek(0) || !file.Descend(riff, nullptr, kWave, true)) return TReadFailure::NotWave;
    if (!file.Descend(fmt, &riff, kFmt)) return TReadFailure::NoFormat;
    uint8_t body[kExtensibleBytes];
    // The size is tested before the read, so a short chunk cannot fill the body with bytes that
    // lie beyond it.
    if (fmt.size < TPcmFormat::kBytes || file.Read(body, TPcmFormat::kBytes) != TPcmFormat::kBytes)
        return TReadFailure::FormatShort;
    info.format = TPcmFormat::FromBytes(body);
    info.formatChunkSize = fmt.size;
    info.subFormatTag = 0;
    // Continues at byte 16, where the first read stopped. Failing to get the longer body is no
    // error: the sub-format stays 0, which NormaliseTakeFormat does not accept as PCM.
    if (info.format.formatTag == TPcmFormat::kExtensibleTag && fmt.size >= kExtensibleBytes &&
        file.Read(body + TPcmFormat::kBytes, kExtensibleBytes - TPcmFormat::kBytes) ==
            kExtensibleBytes - TPcmFormat::kBytes)
        info.subFormatTag = GetLe16(body + kSubFormatOffset);
    if (!file.Ascend(fmt) || !file.Descend(data, &riff, kData)) return TReadFailure::NoData;
    if (data.size == 0) return TReadFailure::EmptyData;
    info.dataOffset = data.dataOffset;
    info.dataSize = data.size;
    const uint64_t size = file.FileSize();
    // A file cut short holds less than its chunk claims: size 1000 at offset 44 in a 544-byte file
    // gives 500. The comparison comes first because the unsigned subtraction would wrap for an
    // offset past the end.
    info.dataAvailable = size > data.dataOffset ? std::min<uint64_t>(data.size, size - data.dataOffset) : 0;
    return TReadFailure::None;
}

void ReportReadFailure(TMessages& messages, TReadFailure failure, const std::string& path, bool memory) {
    if (memory) {
        messages.ErrorBox("Error in clipboard data.", "");
        return;
    }
    switch (failure) {
        case TReadFailure::NotWave: messages.ErrorBox(path, " is not a valid WAVE file."); break;
        case TReadFailure::NoFormat: messages.ErrorBox(path, " has no format chunk."); break;
        case TReadFailure::FormatShort: messages.ErrorBox("Failed to read format chunk in ", path); break;
        case TReadFailure::NoData: messages.ErrorBox(path, " has no data chunk."); break;
        case TReadFailure::EmptyData: messages.ErrorBox(path, " contains no data in chunk."); break;
        case TReadFailure::None: break;
    }
}

bool ReadInfo(TMessages& messages, TRiffFile& file, const std::string& path, TWaveInfo& info) {
    const TReadFailure failure = ReadChunks(file, info);
    if (failure == TReadFailure::None) return true;
    ReportReadFailure(messages, failure, path, file.IsMemory());
    return false;
}

bool WriteHeader(TMessages& messages, TRiffFile& file, const std::string& path, const TPcmFormat& format,
                 uint32_t dataSize) {
    const bool memory = file.IsMemory();
    auto fail = [&](const char* what) {
        if (memory) messages.ErrorBox(std::string(what) + ".", "");
        else messages.ErrorBox(std::string(what) + " in ", path);
        return false;
    };
    TRiffChunk riff, fmt, data;
    riff.form = kWave;
    if (!file.Seek(0) || !file.CreateChunk(riff, true)) return fail("Failed to create RIFF chunk");
    fmt.id = kFmt;
    fmt.size = TPcmFormat::kBytes;
    if (!file.CreateChunk(fmt)) return fail("Failed to create format chunk");
    uint8_t body[TPcmFormat::kBytes];
    format.ToBytes(body);
    if (file.Write(body, sizeof body) != sizeof body) return fail("Failed to write format chunk");
    data.id = kData;
    data.size = dataSize;
    if (!file.Ascend(fmt) || !file.CreateChunk(data) || !file.Seek(data.dataOffset + dataSize) ||
        !file.Ascend(data) || !file.Ascend(riff))
        return fail("Failed to create data chunk");
    return true;
}

}  // namespace

bool TWaveInfo::IsCanonical() const {
    // An extensible file fails this even after NormaliseTakeFormat has set its tag to PCM, because
    // formatChunkSize still holds the size found in the file, at least 40.
    return dataOffset == kWaveHeaderBytes && formatChunkSize == TPcmFormat::kBytes &&
           format.formatTag == TPcmFormat::kPcmTag;
}

bool ReadWaveInfo(TMessages& messages, const std::filesystem::path& path, TWaveInfo& info) {
    TDiskRiffFile file;
    if (!file.Open(path, TDiskRiffFile::TMode::Read)) {
        ReportOpenFailure(messages, path, "Cannot open file ", path.string());
        return false;
    }
    return ReadInfo(messages, file, path.string(), info);
}

bool ReadWaveInfo(TMessages& messages, TRiffFile& memoryFile, TWaveInfo& info) {
    return ReadInfo(messages, memoryFile, "", info);
}

bool ReadWaveHeader(TMessages& messages, const std::filesystem::path& path, TPcmFormat& format, uint32_t& dataSize) {
    TWaveInfo info;
    if (!ReadWaveInfo(messages, path, info)) return false;
    format = info.format;
    dataSize = info.dataSize;
    return true;
}

bool ReadWaveHeader(TMessages& messages, TRiffFile& memoryFile, TPcmFormat& format, uint32_t& dataSize) {
    TWaveInfo info;
    if (!ReadWaveInfo(messages, memoryFile, info)) return false;
    format = info.format;
    dataSize = info.dataSize;
    return true;
}

bool WriteWaveHeader(TMessages& messages, const std::filesystem::path& path, const TPcmFormat& format,
                     uint32_t dataSize) {
    TDiskRiffFile file;
    if (!file.Open(path, TDiskRiffFile::TMode::Update)) {
        messages.ErrorBox("Cannot write to ", path.string());
        return false;
    }
    return WriteHeader(messages, file, path.string(), format, dataSize);
}

bool WriteWaveHeader(TMessages& messages, TRiffFile& memoryFile, const TPcmFormat& format, uint32_t dataSize) {
    return WriteHeader(messages, memoryFile, "", format, dataSize);
}

bool CheckWaveDataBytes(TMessages& messages, uint64_t dataBytes) {
    if (dataBytes <= kMaxWaveDataBytes) return true;
    messages.ErrorBox(kTakeTooLongMessage, "");
    return false;
}

bool IsUsableTakeFormat(const TPcmFormat& f) {
    // The block align must match exactly: 16-bit stereo needs 2 × 2 = 4, and padded frames are
    // refused.
    return f.formatTag == TPcmFormat::kPcmTag && (f.channels == 1 || f.channels == 2) && f.bitsPerSample >= 1 &&
           f.bitsPerSample <= 16 && f.samplesPerSec > 0 && f.blockAlign == f.channels * f.BytesPerSample();
}

namespace {

// An extensible PCM sub-format of 8 or 16 bits becomes tag 1.
bool NormaliseTakeFormat(TWaveInfo& info) {
    TPcmFormat& f = info.format;
    // Other depths keep the extensible tag and are refused below, so 12-bit PCM passes with tag 1
    // but not as a sub-format.
    if (f.formatTag == TPcmFormat::kExtensibleTag && info.subFormatTag == TPcmFormat::kPcmTag &&
        (f.bitsPerSample == 8 || f.bitsPerSample == 16))
        f.formatTag = TPcmFormat::kPcmTag;
    return IsUsableTakeFormat(f);
}

}  // namespace

TWaveKind ProbeWaveFile(const std::filesystem::path& path) {
    TDiskRiffFile file;
    // A file that cannot be opened counts as NotRiffWave too, without a message.
    if (!file.Open(path, TDiskRiffFile::TMode::Read)) return TWaveKind::NotRiffWave;
    TWaveInfo info;
    switch (ReadChunks(file, info)) {
        case TReadFailure::None: return NormaliseTakeFormat(info) ? TWaveKind::TakeFormat : TWaveKind::OtherFormat;
        case TReadFailure::NotWave: return TWaveKind::NotRiffWave;
        default: return TWaveKind::Broken;
    }
}

bool AcceptTakeFormat(TMessages& messages, TWaveInfo& info, const std::string& sourceName) {
    if (NormaliseTakeFormat(info)) return true;
    const TPcmFormat& f = info.format;
    std::string what = f.Describe();
    if (f.formatTag == TPcmFormat::kExtensibleTag && info.subFormatTag != 0)
        what += ", sub-format " + std::to_string(info.subFormatTag);
    what += ", block align " + std::to_string(f.blockAlign);
    const std::string needs = "). A take holds 8 or 16-bit PCM, mono or stereo, at a rate above 0 Hz, "
                              "with a block align of channels × bytes per sample.";
    if (sourceName.empty()) messages.ErrorBox("The clipboard holds sound that Tamsora cannot take (", what + needs);
    else messages.ErrorBox(sourceName, " cannot be opened (" + what + needs);
    return false;
}

void BuildWaveHeader(uint8_t out[kWaveHeaderBytes], const TPcmFormat& format, uint32_t dataSize) {
    PutLe32(out, FourCC("RIFF"));
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36, and counts the pad byte
    // of odd data, which the data size at byte 40 does not: 1001 bytes give 1038 here. Above
    // kMaxWaveDataBytes the sum could wrap.
    PutLe32(out + 4, 36 + dataSize + (dataSize & 1));
    PutLe32(out + 8, kWave);
    PutLe32(out + 12, kFmt);
    PutLe32(out + 16, TPcmFormat::kBytes);
    format.ToBytes(out + 20);
    PutLe32(out + 36, kData);
    PutLe32(out + 40, dataSize);
}
