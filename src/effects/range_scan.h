#pragma once
#include <cstdint>
#include <functional>

class TSample;
class TStatusLine;

// Reads the selected channels of a take's marked range without changing
// it, a block of frames at a time, as interleaved 16-bit samples of those
// channels only (8-bit data as (byte − 128) × 256): the take is busy reading
// meanwhile, the progress text shows, and a halt of the take stops it.
// False when the store cannot be opened or a halt stopped it.
using TScanBlock = std::function<void(const int16_t* samples, uint32_t frames, int channels)>;
bool ScanSelectedSamples(TSample& take, const char* text, TStatusLine* status, const TScanBlock& block);

// The largest |sample| of the selected channels of the marked range (0 …
// 32768), read with the progress text "Scanning peak"; false as above.
bool ScanPeak(TSample& take, TStatusLine* status, int32_t& peak);
// dBFS of a level in samples: 20 log10(level ÷ 32768); −infinity for 0.
double SampleDecibels(double level);
