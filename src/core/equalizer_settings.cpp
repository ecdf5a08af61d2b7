#include "equalizer_settings.h"

#include <algorithm>
#include <climits>

#include "profile.h"

namespace {

const char kSettingsSection[] = "Equalizer";

int16_t SliderPosition(int value) { return int16_t(std::clamp(value, -30, 30)); }

}  // namespace

std::string EqualizerKey(const char* name, int band) { return name + std::to_string(band); }

int BandwidthMillis(float octaves) {
    return int(std::clamp(double(octaves * 1000.0f), double(INT_MIN), double(INT_MAX)));
}

TEqualizerSettings::TEqualizerSettings() {
    for (int i = 0; i < kBands; ++i) bands[i].centre = kDefaultCentres[i];
}

void ReadEqualizerSettings(const TProfile& settings, TEqualizerSettings& equalizer) {
    for (int i = 0; i < TEqualizerSettings::kBands; ++i) {
        TEqualizerBand& band = equalizer.bands[i];
        band.position = SliderPosition(settings.GetSignedInt(kSettingsSection, EqualizerKey("EQVolume", i), 0));
        const int centre = settings.GetInt(kSettingsSection, EqualizerKey("EQCenterFreq", i), 0);
        band.centre = centre == 0 ? TEqualizerSettings::kDefaultCentres[i] : centre;
        band.bandwidth = float(settings.GetInt(kSettingsSection, EqualizerKey("EQBandWidth", i), 1000) / 1000.0);
    }
}

void WriteEqualizerSettings(TProfile& settings, const TEqualizerSettings& equalizer) {
    for (int i = 0; i < TEqualizerSettings::kBands; ++i) {
        const TEqualizerBand& band = equalizer.bands[i];
        settings.SetInt(kSettingsSection, EqualizerKey("EQVolume", i), band.position);
        settings.SetInt(kSettingsSection, EqualizerKey("EQCenterFreq", i), band.centre);
        settings.SetInt(kSettingsSection, EqualizerKey("EQBandWidth", i), BandwidthMillis(band.bandwidth));
    }
}
