#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "core/time_format.h"

// The numbers behind the effect dialogs, without a widget: scroll ranges,
// starting positions, value texts and what OK makes of the positions.

struct TScrollRange {
    int minimum, maximum;
};

// Every scroll bar of the effect dialogs, with the position it shows first
// when that position is fixed.
namespace dialog_ranges {
constexpr TScrollRange kVolume{-60, 60};          // half decibels
constexpr TScrollRange kThreshold{-120, 0};       // half decibels
constexpr TScrollRange kEchoDelay{1, 200};        // hundredths of a second
constexpr TScrollRange kEchoFeedback{0, 100};     // percent
constexpr TScrollRange kReverbTime{3, 150};       // tenths of a second
constexpr TScrollRange kReverbLevel{0, 100};      // percent
constexpr TScrollRange kFlangerDelay{1, 50};      // tenths of a millisecond
constexpr TScrollRange kFlangerFrequency{1, 100};  // tenths of a hertz
constexpr TScrollRange kChorusDelay{3, 50};       // tenths of a millisecond
constexpr TScrollRange kChorusFrequency{10, 100};  // tenths of a hertz
constexpr TScrollRange kChorusVolume{0, 100};     // percent
constexpr TScrollRange kFineTune{-50, 50};        // fiftieths of a semitone
constexpr TScrollRange kDuration{30, 200};        // percent
constexpr TScrollRange kStereoDelay{0, 100};      // ms
constexpr TScrollRange kStereoFeedback{-120, 0};  // half decibels
constexpr TScrollRange kMix{-40, 0};              // half decibels
constexpr TScrollRange kBand{-30, 30};            // negated half decibels
constexpr TScrollRange kOverall{-15, 15};         // negated decibels
constexpr TScrollRange kNormalizePeak{-60, 0};    // half decibels
}  // namespace dialog_ranges

// How the value field beside a scroll bar shows its position: value =
// position × scale, with that many decimals, in the unit.
struct TValueUnit {
    double scale;
    int decimals;
    const char* unit;
};

namespace value_units {
constexpr TValueUnit kHalfDecibels{0.5, 1, "dB"};
constexpr TValueUnit kBandGain{-0.5, 1, "dB"};    // negated half decibels
constexpr TValueUnit kOverallGain{-1, 0, "dB"};   // negated decibels
constexpr TValueUnit kEchoDelay{10, 0, "ms"};     // hundredths of a second
constexpr TValueUnit kTenthsMs{0.1, 1, "ms"};
constexpr TValueUnit kTenthsHz{0.1, 1, "Hz"};
constexpr TValueUnit kTenthsSecond{0.1, 1, "s"};
constexpr TValueUnit kPercent{1, 0, "%"};
constexpr TValueUnit kMilliseconds{1, 0, "ms"};
constexpr TValueUnit kCents{2, 0, "cents"};       // fiftieths of a semitone
}  // namespace value_units

double FieldValue(TValueUnit unit, int position);
// The position nearest to a typed value, inside the range.
int FieldPosition(TValueUnit unit, double value, TScrollRange range);
// The value field's range: the values of the range's ends, lowest first.
std::pair<double, double> FieldRange(TValueUnit unit, TScrollRange range);

// "%.1f" of the value (a point, whatever the locale).
std::string FixedText(double value);

// What the volume and equalizer dialogs say of the marked range's peak (the
// largest |sample|, 0 … 32768): "Peak: -3.0 dBFS, +3.0 dB reaches 0 dBFS",
// or "Peak: silence". With the gain the dialog's values give (dB), what it
// makes of the peak: "; +20.0 dB takes it to +9.0 dBFS and clips".
std::string PeakText(int32_t peak, double gainDb = 0);
// Whether the gain takes the peak above full scale.
bool GainClips(int32_t peak, double gainDb);

// "Integrated loudness: -18.3 LUFS", or that it could not be measured.
std::string LoudnessText(double lufs);
// The normalize dialog's position of a peak in dBFS (half decibels, kept in
// its range), and back.
int NormalizePosition(float peakDb);
float NormalizePeak(int position);

// 10^(p ÷ 40): the linear factor of a position in half decibels.
float HalfDecibelFactor(int position);

// Echo delay: position = delay × 100 rounded, delay = p ÷ 100 seconds; the
// text shows p × 10 ms.
int EchoDelayPosition(float delay);
float EchoDelay(int position);
// Reverb time in tenths of a second, level in percent.
int ReverbTimePosition(float time);
float ReverbTime(int position);
int ReverbLevelPosition(float level);
float ReverbLevel(int position);

// The compressor's ratio buttons 102, 103, 104, 106: 0.5, 0.25, 0.125, 0.
constexpr std::array<int, 4> kRatioButtons{102, 103, 104, 106};
float CompressorRatio(int button);

// The transpose list, "Prime" … "Octave": index = semitones.
const std::array<const char*, 13>& IntervalNames();

// "New duration : " and the time text of trunc(p × marked length ÷ 100) frames.
std::string NewDurationText(int position, uint32_t markedLength, uint32_t rate, TTimeFormat timeFormat);

// ---- Equalizer ----
// The bandwidth list, octaves.
const std::array<const char*, 13>& BandwidthChoices();
// The list entry Reset selects ("1.0").
constexpr int kResetBandwidthIndex = 4;
// The first entry that begins with "%.1f" of the bandwidth; −1 when none does.
int BandwidthIndex(float bandwidth);
// Labels 801 … 804: fs ÷ 2000, fs ÷ 200, fs ÷ 20, fs ÷ 2, each with " Hz".
std::array<std::string, 4> FrequencyLabels(uint32_t rate);
// Labels 900 … 902: the top, middle and bottom of the plot's decibel range,
// ±(|P| + 15) around 0, as "%d dB".
std::array<std::string, 3> DecibelLabels(int overallPosition);
// The overall slider of a linear gain, log10(gain) × −20 rounded, kept in
// −15 … 15; and back, 10^(−P ÷ 20).
int OverallPosition(float gain);
float OverallGain(int position);
// A centre-frequency field: the value of its leading digits (after blanks),
// 0 when there are none, at most 32767 Hz.
int32_t CentreValue(const std::string& text);
