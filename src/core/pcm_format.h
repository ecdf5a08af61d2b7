#pragma once
#include <cstdint>
#include <string>

// The 16-byte body of a WAVE "fmt " chunk, little-endian on disk.
struct TPcmFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 44100 * 2;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;

    static constexpr uint16_t kPcmTag = 1;
    static constexpr uint16_t kExtensibleTag = 0xFFFE;
    static constexpr size_t kBytes = 16;

    static TPcmFormat Make(uint32_t rate, uint16_t bits, uint16_t channels);

    uint16_t BytesPerSample() const { return bitsPerSample <= 8 ? 1 : 2; }
    bool operator==(const TPcmFormat&) const = default;

    void ToBytes(uint8_t out[kBytes]) const;
    static TPcmFormat FromBytes(const uint8_t in[kBytes]);

    // "16-bit stereo, 44100 Hz"-style description used in messages.
    std::string Describe() const;
};

// The sampling rates that a take or an export may have, as the format dialog offers them.
constexpr uint32_t kMaxSamplingRate = 999999999;
constexpr const char* kSamplingRateMessage = "Please specify a sampling rate between 1 and 999999999 Hz.";

// Little-endian helpers for headers and records.
inline uint16_t GetLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void PutLe16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
