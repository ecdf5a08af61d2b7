#include "spectral/transform_arrays.h"

#include "spectral/fft.h"
#include "spectral/window_function.h"

TTransformArrays::TTransformArrays(TMessages& messages, uint32_t points)
    : data(messages, points),
      work(messages, points),
      twiddles(messages, points),
      window(messages, points),
      points_(points) {
    if (!data.Count() || !work.Count() || !twiddles.Count() || !window.Count()) return;
    if (!data.Lock() || !work.Lock() || !twiddles.Lock() || !MakeTwiddles(twiddles, false) || !window.Lock())
        return;
    ready_ = MakeWindow(window, points, kWindowHamming);
}
