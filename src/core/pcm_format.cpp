/*
 * Builds a PCM format from rate, sample width and channels, converts it to and from 16
 * little-endian bytes, and describes it for messages. Make derives the block and byte-rate fields,
 * while FromBytes takes all six as stored, without comparing them.
 */
#include "pcm_format.h"

TPcmFormat TPcmFormat::Make(uint32_t rate, uint16_t bits, uint16_t channels) {
    TPcmFormat f;
    f.formatTag = kPcmTag;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    // Set before avgBytesPerSec, which is computed from it: 16-bit stereo at 44100 Hz gives 4,
    // then 176400.
    f.blockAlign = uint16_t(channels * f.BytesPerSample());
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

void TPcmFormat::ToBytes(uint8_t out[kBytes]) const {
    PutLe16(out + 0, formatTag);
    PutLe16(out + 2, channels);
    PutLe32(out + 4, samplesPerSec);
    PutLe32(out + 8, avgBytesPerSec);
    PutLe16(out + 12, blockAlign);
    PutLe16(out + 14, bitsPerSample);
}

TPcmFormat TPcmFormat::FromBytes(const uint8_t in[kBytes]) {
    TPcmFormat f;
    f.formatTag = GetLe16(in + 0);
    f.channels = GetLe16(in + 2);
    f.samplesPerSec = GetLe32(in + 4);
    f.avgBytesPerSec = GetLe32(in + 8);
    f.blockAlign = GetLe16(in + 12);
    f.bitsPerSample = GetLe16(in + 14);
    return f;
}

std::string TPcmFormat::Describe() const {
    std::string text = std::to_string(bitsPerSample) + "-bit ";
    if (channels == 1) text += "mono";
    else if (channels == 2) text += "stereo";
    else text += std::to_string(channels) + " channels";
    text += ", " + std::to_string(samplesPerSec) + " Hz";
    if (formatTag != kPcmTag) text += ", format tag " + std::to_string(formatTag);
    return text;
}
