#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "pcm_format.h"

class TMessages;
class TRiffFile;

constexpr uint32_t kWaveHeaderBytes = 44;

// The most sound bytes a WAVE file can hold: its sizes, and the byte offsets
// of a take's file, are 32-bit (the odd-size pad byte included).
constexpr uint64_t kMaxWaveDataBytes = UINT32_MAX - kWaveHeaderBytes - 1;
constexpr const char* kTakeTooLongMessage = "The take would pass 4 GB, more than a WAVE file can hold.";
// Whether sound of this many bytes fits a WAVE file; reports
// kTakeTooLongMessage when it does not.
bool CheckWaveDataBytes(TMessages& messages, uint64_t dataBytes);

// What the chunk search found in a WAVE file or image.
struct TWaveInfo {
    TPcmFormat format;
    uint32_t formatChunkSize = 0;
    uint16_t subFormatTag = 0;  // the extensible format's sub-format, else 0
    uint64_t dataOffset = 0;    // where the "data" chunk's bytes begin
    uint32_t dataSize = 0;      // as the chunk says
    uint64_t dataAvailable = 0; // bytes of it actually present in the file

    // Data at byte 44 after a 16-byte PCM "fmt " chunk: the take's own layout.
    bool IsCanonical() const;
};

// The reader and writer of the 44-byte header. A named file's messages carry
// its path; a memory file's say "Error in clipboard data." (reading).
bool ReadWaveHeader(TMessages& messages, const std::filesystem::path& path, TPcmFormat& format, uint32_t& dataSize);
bool ReadWaveHeader(TMessages& messages, TRiffFile& memoryFile, TPcmFormat& format, uint32_t& dataSize);
bool WriteWaveHeader(TMessages& messages, const std::filesystem::path& path, const TPcmFormat& format,
                     uint32_t dataSize);
bool WriteWaveHeader(TMessages& messages, TRiffFile& memoryFile, const TPcmFormat& format, uint32_t dataSize);

bool ReadWaveInfo(TMessages& messages, const std::filesystem::path& path, TWaveInfo& info);
bool ReadWaveInfo(TMessages& messages, TRiffFile& memoryFile, TWaveInfo& info);

// Whether a take can hold the format: PCM (an extensible PCM sub-format
// becomes tag 1), 1 or 2 channels, 1 to 16 bits, a consistent block align
// and a rate above 0. Refusals are reported naming the source (a path, or
// empty for clipboard data).
bool AcceptTakeFormat(TMessages& messages, TWaveInfo& info, const std::string& sourceName);
bool IsUsableTakeFormat(const TPcmFormat& format);

// A silent look at a file: not a RIFF WAVE file, a RIFF WAVE file with
// broken chunks (Load says what is wrong), one whose sound a take holds as it
// is, or one in an encoding a take does not hold.
enum class TWaveKind { NotRiffWave, Broken, TakeFormat, OtherFormat };
TWaveKind ProbeWaveFile(const std::filesystem::path& path);

// The 44-byte header as bytes.
void BuildWaveHeader(uint8_t out[kWaveHeaderBytes], const TPcmFormat& format, uint32_t dataSize);
