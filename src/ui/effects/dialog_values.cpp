#include "dialog_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/sample.h"

// + 0.0: a negative scale at position 0 gives −0, which would show as "-0.0".
double FieldValue(TValueUnit unit, int position) { return position * unit.scale + 0.0; }

int FieldPosition(TValueUnit unit, double value, TScrollRange range) {
    const long position = std::lround(value / unit.scale);
    return int(std::clamp<long>(position, range.minimum, range.maximum));
}

std::pair<double, double> FieldRange(TValueUnit unit, TScrollRange range) {
    const double a = FieldValue(unit, range.minimum), b = FieldValue(unit, range.maximum);
    return {std::min(a, b), std::max(a, b)};
}

std::string FixedText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}


namespace {

// "+3.0" or "-3.0": a gain with its sign.
std::string SignedText(double db) {
    // Rounded first, so that nothing shows as "-0.0".
    const std::string text = FixedText(std::round(db * 10) / 10 + 0.0);
    return text.front() == '-' ? text : "+" + text;
}

double PeakDecibels(int32_t peak) { return 20.0 * std::log10(peak / 32768.0); }

}  // namespace

bool GainClips(int32_t peak, double gainDb) {
    // What rounds to 0.0 dBFS in the text still fits.
    return peak > 0 && PeakDecibels(peak) + gainDb >= 0.05;
}

std::string PeakText(int32_t peak, double gainDb) {
    if (peak <= 0) return "Peak: silence";
    const double db = PeakDecibels(peak);
    std::string text = "Peak: " + FixedText(db + 0.0) + " dBFS, " + SignedText(-db) + " dB reaches 0 dBFS";
    if (std::abs(gainDb) < 0.05) return text;
    text += "; " + SignedText(gainDb) + " dB takes it to " + SignedText(db + gainDb) + " dBFS";
    return GainClips(peak, gainDb) ? text + " and clips" : text;
}

std::string LoudnessText(double lufs) {
    if (!std::isfinite(lufs)) return "Integrated loudness: too short or too quiet to measure";
    return "Integrated loudness: " + FixedText(lufs + 0.0) + " LUFS";
}

int NormalizePosition(float peakDb) {
    const int p = int(std::lround(peakDb * 2.0));
    return std::clamp(p, dialog_ranges::kNormalizePeak.minimum, dialog_ranges::kNormalizePeak.maximum);
}

float NormalizePeak(int position) { return float(position) / 2.0f; }

float HalfDecibelFactor(int position) { return float(std::pow(10.0, position / 40.0)); }

// The positions of kept values are rounded, not truncated: p ÷ 100 as a float
// is often a little below the exact value (0.53f × 100 = 52.99…), and a
// truncated position would creep down by one each time the dialog reopens.
int EchoDelayPosition(float delay) { return int(std::lround(delay * 100.0)); }
float EchoDelay(int position) { return float(position) / 100.0f; }
int ReverbTimePosition(float time) { return int(std::lround(time * 10.0)); }
float ReverbTime(int position) { return float(position) / 10.0f; }
int ReverbLevelPosition(float level) { return int(std::lround(level * 100.0)); }
float ReverbLevel(int position) { return float(position) / 100.0f; }

float CompressorRatio(int button) {
    switch (button) {
    case 103: return 0.25f;
    case 104: return 0.125f;
    case 106: return 0.0f;
    default: return 0.5f;
    }
}

const std::array<const char*, 13>& IntervalNames() {
    static const std::array<const char*, 13> names = {
        "Prime", "Minor Second",     "Second", "Minor Third",     "Third", "Fourth",        "Augmented Fourth",
        "Fifth", "Augmented Fifth", "Sixth",  "Minor Seventh", "Major Seventh", "Octave"};
    return names;
}

std::string NewDurationText(int position, uint32_t markedLength, uint32_t rate, TTimeFormat timeFormat) {
    const uint32_t frames = uint32_t(uint64_t(uint32_t(position)) * markedLength / 100);
    return "New duration : " + timeFormat.Text(frames, rate);
}

const std::array<const char*, 13>& BandwidthChoices() {
    static const std::array<const char*, 13> choices = {"0.3", "0.5", "0.7", "0.9", "1.0", "1.1", "1.3",
                                                        "1.5", "1.7", "1.9", "2.0", "2.5", "3.0"};
    return choices;
}

int BandwidthIndex(float bandwidth) {
    const std::string text = FixedText(bandwidth);
    const auto& choices = BandwidthChoices();
    for (size_t i = 0; i < choices.size(); ++i)
        if (std::string_view(choices[i]).starts_with(text)) return int(i);
    return -1;
}


std::array<std::string, 4> FrequencyLabels(uint32_t rate) {
    return {std::to_string(rate / 2000) + " Hz", std::to_string(rate / 200) + " Hz", std::to_string(rate / 20) + " Hz",
            std::to_string(rate / 2) + " Hz"};
}

std::array<std::string, 3> DecibelLabels(int overallPosition) {
    const int hi = std::abs(overallPosition) + 15;
    return {std::to_string(hi) + " dB", "0 dB", std::to_string(-hi) + " dB"};
}

int OverallPosition(float gain) {
    if (!(gain > 0)) return dialog_ranges::kOverall.maximum;
    // Rounded for the same reason as the positions above.
    const int p = int(std::lround(std::log10(double(gain)) * -20.0));
    return std::clamp(p, dialog_ranges::kOverall.minimum, dialog_ranges::kOverall.maximum);
}

float OverallGain(int position) { return float(std::pow(10.0, -position / 20.0)); }

int32_t CentreValue(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    int32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), 32767);
    return value;
}
