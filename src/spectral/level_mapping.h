#pragma once
#include <cstdint>

#include "spectral/complex.h"

// The display scale of every spectral view runs from −10 dB (0 steps) down
// to −90 dB (S steps), the levels relative to a full-scale DFT magnitude.

// abs(bin) / sqrt(n) of an n-point transform scaled by 1/sqrt(n): the plain
// DFT magnitude divided by n.
float BinMagnitude(const TComplex& bin, uint32_t n);

// 20·log10(magnitude) dB as a float; −infinity for 0.
float LevelDb(float magnitude);

// Steps below the top of a scale of S steps, 0 … S: −((level + 10) / 80) · S
// truncated toward zero, S for a magnitude of 0.
int32_t DisplaySteps(float magnitude, int32_t scale);
