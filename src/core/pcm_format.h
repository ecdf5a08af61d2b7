#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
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

// One sample of PCM data of kBytes bytes as the signed 16-bit value that
// sample access gives, and back: 8-bit samples are unsigned with 128 as
// silence (byte − 128) × 256, stored as the high byte + 128; 16-bit samples
// are signed, low byte first.
template <int kBytes>
inline int16_t DecodeSample(const uint8_t* p) {
    if constexpr (kBytes == 1) {
        return int16_t((int32_t(*p) - 128) * 256);
    } else if constexpr (std::endian::native == std::endian::little) {
        int16_t value;  // one load, which sample loops can vectorise
        std::memcpy(&value, p, sizeof value);
        return value;
    } else {
        return int16_t(GetLe16(p));
    }
}
template <int kBytes>
inline void EncodeSample(uint8_t* p, int16_t value) {
    if constexpr (kBytes == 1) *p = uint8_t((value >> 8) + 128);
    else if constexpr (std::endian::native == std::endian::little) std::memcpy(p, &value, sizeof value);
    else PutLe16(p, uint16_t(value));
}
