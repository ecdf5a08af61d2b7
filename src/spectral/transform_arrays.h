#pragma once
#include <cstdint>

#include "spectral/spectral_arrays.h"

// What one spectral view transforms with: data and work arrays, the
// unconjugated twiddle table and the Hamming window, all of N points and
// all locked while the set lives. When an array cannot be had or locked
// (its message has been shown) the set is not ready and must not be used.
class TTransformArrays {
public:
    TTransformArrays(TMessages& messages, uint32_t points);

    bool Ready() const { return ready_; }
    uint32_t Points() const { return points_; }

    TComplexArray data;
    TComplexArray work;
    TComplexArray twiddles;
    TFloatArray window;

private:
    uint32_t points_;
    bool ready_ = false;
};
