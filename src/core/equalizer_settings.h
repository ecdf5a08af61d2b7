#pragma once
#include <array>
#include <cstdint>
#include <string>

class TProfile;

// The equalizer's settings kept while the program runs.
struct TEqualizerBand {
    int16_t position = 0;  // band gain in half decibels, negated: −30 … 30
    int32_t centre = 0;    // Hz
    float bandwidth = 1;   // octaves
};

struct TEqualizerSettings {
    static constexpr int kBands = 6;
    static constexpr int32_t kDefaultCentres[kBands] = {100, 300, 1000, 2000, 5000, 10000};

    TEqualizerSettings();
    std::array<TEqualizerBand, kBands> bands;
    float overallGain = 1;  // linear; not stored
};

// Section "Equalizer" of the settings file: "EQVolume%d", "EQCenterFreq%d",
// "EQBandWidth%d" (octaves × 1000).
void ReadEqualizerSettings(const TProfile& settings, TEqualizerSettings& equalizer);
void WriteEqualizerSettings(TProfile& settings, const TEqualizerSettings& equalizer);

// A band's key, in the settings file and in equalizer files: name + band number.
std::string EqualizerKey(const char* name, int band);
// Bandwidth in octaves as the files keep it, thousandths, saturated.
int BandwidthMillis(float octaves);
