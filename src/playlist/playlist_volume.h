#pragma once
#include <cstdint>

// The output volume of a segment (volume and pan 0 … 100): the level
// volume·65535/100 on both sides, the side away from the pan scaled down
// linearly from the centre (pan 0 is left only, 100 right only). Packed as
// the device takes it: left in the low 16 bits, right in the high 16 bits.
uint32_t SegmentOutputVolume(int16_t volume, int16_t pan);
