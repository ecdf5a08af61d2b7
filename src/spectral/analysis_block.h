#pragma once
#include <cstdint>

#include "spectral/spectral_arrays.h"

class TSample;

// Fills the first count elements of the locked data from one channel of a
// take whose store is open: point i reads the frames startA + offset (re) and
// startB + offset (im; 0 when startA equals startB), offset = ⌊⌊i·R/2⌋ /
// maxFrequency⌋, so the block is decimated by R/(2·maxFrequency) frames per
// point without filtering. Samples are scaled by 1/32767; frames at or past
// the take's end read 0. maxFrequency 0 means R/2, and at least 1 Hz is used.
// Nothing is read (false) when the store is closed or data is not locked
// with count elements.
bool ReadAnalysisBlock(TSample& take, TComplexArray& data, uint32_t startA, uint32_t startB, int channel,
                       uint32_t count, uint32_t maxFrequency);
