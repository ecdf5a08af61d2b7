#pragma once
#include <cstdint>

// The program's one pseudo-random sequence (the chorus draws from it): the
// runtime's classic generator, never seeded (seed 1), scaled as random(32767)
// to 0 … 32766. One lives for each run of the program.
class TProgramRandom {
public:
    int32_t Next() {
        state_ = state_ * 1103515245u + 12345u;
        const int32_t q = int32_t((state_ >> 16) & 0x7FFF);
        return q * 32767 / 32768;
    }

private:
    uint32_t state_ = 1;
};
