#pragma once
#include <cstdint>

#include "core/pcm_format.h"

// Scales PCM data in place by an output volume (low word left, high word
// right, 0 … 65535 each; a mono device follows the left word), in the take
// encodings: 8-bit unsigned around 128, 16-bit signed little-endian. The
// product truncates toward zero; full volume leaves the bytes unchanged.
void ApplyVolume(const TPcmFormat& format, uint32_t volume, uint8_t* data, uint32_t bytes);
