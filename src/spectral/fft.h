#pragma once
#include <cstdint>

#include "spectral/complex.h"
#include "spectral/spectral_arrays.h"

// Fills all Count() elements with W[i] = w^i, w = (cos 2π/N, sin 2π/N) (its
// conjugate when asked), by repeated multiplication rounded to float. Locks
// the table for the duration and releases that lock again; false when the
// table cannot be locked.
bool MakeTwiddles(TComplexArray& twiddles, bool conjugate);

// The radix-2 transform X[j] = 1/sqrt(N) · Σ x[n] · W[(j·n) mod N] of the
// first N elements of data, in natural order; work is overwritten. N is a
// power of two, 2 … 8192, and all three arrays are locked with at least N
// elements; otherwise nothing is done and the result is false.
bool Fft(uint32_t n, TComplexArray& data, TComplexArray& work, TComplexArray& twiddles);

// Bin k (0 … N/2) of channel 0 or 1 of a transform whose input held
// channel 0 in re and channel 1 in im.
TComplex ChannelBin(const TComplex* transform, uint32_t k, uint32_t n, int channel);
