/*
 * Combines a percentage volume and a pan position into one packed stereo volume, lowering only the
 * channel the pan moves away from.
 */
#include "playlist_volume.h"

#include <algorithm>

#include "core/wave_device.h"

uint32_t SegmentOutputVolume(int16_t volume, int16_t pan) {
    // Values from a playlist file may lie outside 0 … 100.
    const uint32_t v = uint32_t(std::clamp<int16_t>(volume, 0, 100));
    const uint32_t p = uint32_t(std::clamp<int16_t>(pan, 0, 100));
    const uint32_t level = v * 65535 / 100;
    uint32_t left = level, right = level;
    // Pan 75 at volume 100 gives left 65535 * 25 / 50 = 32767 and keeps right at 65535; at 50 both
    // stay at full level.
    if (p > 50) left = level * (100 - p) / 50;
    if (p < 50) right = level * p / 50;
    return MakeVolume(uint16_t(left), uint16_t(right));
}
