#pragma once
#include <cstdint>

// The program's one pseudo-random sequence, shared by the chorus and the
// waveform's probing: the runtime's classic generator, never seeded (seed 1),
// scaled as random(32767) to 0 … 32766.
int32_t ProgramRandom();
