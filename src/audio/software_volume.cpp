/*
 * Scales each sample by its channel's 16-bit gain in 32-bit integer arithmetic, rewriting the
 * buffer as it goes.
 */
#include "software_volume.h"

#include "core/wave_device.h"

void ApplyVolume(const TPcmFormat& format, uint32_t volume, uint8_t* data, uint32_t bytes) {
    const int32_t gains[2] = {LeftVolume(volume), RightVolume(volume)};
    const uint32_t channels = format.channels == 2 ? 2 : 1;
    if (format.BytesPerSample() == 1) {
        for (uint32_t i = 0; i < bytes; ++i) {
            const int32_t centred = int32_t(data[i]) - 128;
            // Byte 28 at gain 32767: -100 * 32767 / 65535 gives -49, stored as 79.
            data[i] = uint8_t(centred * gains[i % channels] / 65535 + 128);
        }
        return;
    }
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        const int32_t sample = int16_t(uint16_t(data[i] | (data[i + 1] << 8)));
        // The largest product, 32768 * 65535, still fits in int32_t.
        const uint16_t scaled = uint16_t(int16_t(sample * gains[(i / 2) % channels] / 65535));
        data[i] = uint8_t(scaled);
        data[i + 1] = uint8_t(scaled >> 8);
    }
}
