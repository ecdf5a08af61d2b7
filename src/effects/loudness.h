#pragma once
#include <cstdint>

class TSample;
class TStatusLine;

// The loudness of the selected channels of a take's marked range after EBU
// R128 (libebur128): the integrated loudness in LUFS (−infinity when the
// range is silent or shorter than one 400 ms gating block) and, when asked
// for, the true peak as a fraction of full scale (oversampled, so it can lie
// above 1). A single selected channel counts as one channel of weight 1.
// Not measured: the library takes no rate below 16 Hz.
struct TLoudness {
    bool measured = false;
    double integrated = 0;
    double truePeak = 0;
};

// Read with the progress text "Measuring loudness"; false when the store
// cannot be opened or a halt stopped the reading.
bool MeasureLoudness(TSample& take, bool truePeak, TStatusLine* status, TLoudness& out);
