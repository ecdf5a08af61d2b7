#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/sample.h"
#include "formats/sound_import.h"
#include "test_support.h"

// Runs a tool of the machine (by absolute path) and fails the test when it does not exit 0.
std::string RunTool(std::vector<std::string> argv, const std::filesystem::path& scratch);

// Every sample of a file as sox decodes it, interleaved: as 16-bit values
// (without dither) or as 32-bit ones.
std::vector<int16_t> SoxSamples16(const std::filesystem::path& file, const std::filesystem::path& scratch);
std::vector<int32_t> SoxSamples32(const std::filesystem::path& file, const std::filesystem::path& scratch);
// What `soxi -FLAG` says of a file: "r" rate, "c" channels, "s" frames, "t" type.
std::string Soxi(const std::string& flag, const std::filesystem::path& file, const std::filesystem::path& scratch);

// A take in dir loaded from the file, or null (the messages are in TestContext()).
struct TLoaded {
    std::unique_ptr<TSample> take;
    TSoundSource source;
};
TLoaded LoadTake(const std::filesystem::path& dir, const std::filesystem::path& file,
                 const TImportOptions& options = {});

// The frequency in Hz (5 Hz steps) of the strongest sine in one channel of
// interleaved samples, between 50 Hz and 5 kHz.
double PeakFrequency(const std::vector<int16_t>& samples, int channels, int channel, uint32_t rate);
