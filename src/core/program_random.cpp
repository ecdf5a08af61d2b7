/*
 * Steps one shared 32-bit state, which wraps on overflow, with each call.
 */
#include "program_random.h"

namespace {

uint32_t gRandomState = 1;

}  // namespace

int32_t ProgramRandom() {
    gRandomState = gRandomState * 1103515245u + 12345u;
    const int32_t q = int32_t((gRandomState >> 16) & 0x7FFF);
    return q * 32767 / 32768;
}
