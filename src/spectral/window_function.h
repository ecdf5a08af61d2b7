#pragma once
#include <cstdint>

#include "spectral/spectral_arrays.h"

// Window types of MakeWindow.
enum : int16_t {
    kWindowHamming = 1,
    kWindowHann = 2,
    kWindowTriangular = 3,
    kWindowBlackman = 4,
    kWindowBlackmanHarris = 5,
    kWindowSquaredHann = 6,
};

// Fills the first n weights of a locked array with a window of type 1 … 6.
// The triangular window sets w[j] = w[n−1−j] = j·2/(n−1) for j < n/2 only,
// so its peak stays below 1 and an odd n leaves the middle weight as it was.
// Any other type, n < 2, or an unlocked or too short array change nothing
// (false).
bool MakeWindow(TFloatArray& window, uint32_t n, int16_t type);

// Multiplies (or divides) both parts of every element of the locked data by
// the weight of the same index. Elements past the window's end stay as they
// are, and so does an element whose weight is 0 when dividing, since its
// value cannot be recovered.
bool ApplyWindow(TComplexArray& data, const TFloatArray& window, bool divide);
