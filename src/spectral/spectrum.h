#pragma once
#include <cstdint>
#include <vector>

class TSample;

constexpr uint32_t kSpectrumPoints = 1024;

// The spectrum of the 1024 frames at a take's marked start, per channel:
// magnitude[ch][k] = abs(X[k]) / sqrt(1024) of the Hamming-windowed block,
// k = 0 … 1023.
struct TSpectrum {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint32_t blockStart = 0;  // first frame analysed
    std::vector<std::vector<float>> magnitude;
};

// The marked start, moved back so that the block ends with the take when it
// would reach past it; the take holds at least 1024 frames.
uint32_t SpectrumBlockStart(uint32_t markStart, uint32_t length);

// Takes of 1024 frames or more can be analysed; a shorter one shows
// "Take is too small to create spectrum." and gives false.
bool CheckSpectrumLength(const TSample& take);

// False (spectrum left empty) when the take is too short, an array is not
// available or the store would not open.
bool ComputeSpectrum(TSample& take, TSpectrum& spectrum);

// The bin that column j of a plot W columns wide shows: ⌊j·511/W⌋ + 2, so
// the columns cover bins 2 … 512. W > 0.
uint32_t SpectrumColumnBin(int32_t column, int32_t plotWidth);
