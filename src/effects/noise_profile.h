#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TMessages;
class TSample;

// The spectrum of a stretch that holds only noise: for each channel the mean
// power of every bin of its Hann-windowed frames (16-bit sample units
// squared), the frames as long as the noise reduction's.
struct TNoiseProfile {
    uint32_t rate = 0;
    uint32_t size = 0;  // points of a frame's transform
    std::vector<std::vector<float>> power;  // a channel each, size / 2 + 1 bins

    // The power of channel c, or of the first channel when the profile has fewer.
    const std::vector<float>& Channel(int c) const { return power[size_t(c) < power.size() ? c : 0]; }
};

// The frame of the spectral restoration effects at a sampling rate: the
// power of two nearest to 46 ms, at least 256 points; frames overlap by 3/4.
uint32_t NoiseFrameSize(uint32_t rate);
constexpr uint32_t kNoiseFrameOverlap = 4;  // frames per frame length: a hop of size / 4

// The periodic Hann window of n points.
std::vector<float> HannWindow(uint32_t n);

// The profile of the take's marked range and selected channels; false with
// error set when the range holds no whole frame.
bool LearnNoiseProfile(TSample& take, TNoiseProfile& profile, std::string& error);

// The profile file: a text file, "Tamsora noise profile 1" on its first line,
// then "rate R", "size N" and "channels C" lines, then one line a channel:
// its number (0 …) and its N / 2 + 1 powers.
std::string FormatNoiseProfile(const TNoiseProfile& profile);
// False with error set on anything but such a file (rate 1 … 999999999, size
// a power of two 256 … 65536, 1 … 8 channels, finite powers ≥ 0).
bool ParseNoiseProfile(std::string_view text, TNoiseProfile& profile, std::string& error);
bool WriteNoiseProfile(TMessages& messages, const TNoiseProfile& profile, const std::filesystem::path& path, std::string& error);
bool ReadNoiseProfile(const std::filesystem::path& path, TNoiseProfile& profile, std::string& error);
