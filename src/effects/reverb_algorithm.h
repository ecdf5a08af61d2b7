#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TMessages;

// A reverb algorithm file (*.rev): an ini-style text file whose section
// "REV_Algorithm" gives the network of the reverb: comb and all-pass filters
// with their loop times (seconds) and 60 dB decay times (seconds, or "RVT"
// for the reverb time chosen by the user), the combs' damping and a pre-delay.
struct TReverbAlgorithm {
    static constexpr int kMaxFilters = 10;  // of each kind; further ones are ignored

    std::filesystem::path file;  // where it was read
    std::string name;
    int combCount = 0;
    int allPassCount = 0;
    int darkness = 0;  // comb damping, 0 … 32 at 44100 Hz
    float preDelay = 0;
    float combCycles[kMaxFilters] = {};
    float combTimes[kMaxFilters] = {};
    float allPassCycles[kMaxFilters] = {};
    float allPassTimes[kMaxFilters] = {};
};

// The runtime's text-to-double conversion: leading blanks, an optional sign,
// digits, an optional fraction and exponent; 0 when the text does not start
// with a number. Independent of the locale.
double ParseDecimal(std::string_view text);

// Reads the file; the "RVT" decay times become reverbTime. Missing keys take
// their defaults (a missing file reads as all defaults).
TReverbAlgorithm ReadReverbAlgorithm(const std::filesystem::path& file, float reverbTime);

// The most that the delay lines of one reverb run may take, in bytes.
constexpr uint64_t kReverbLineBytes = uint64_t(64) << 20;

// False, after "The delay lines of the reverb algorithm FILE would take more
// than 64 MB.", when the algorithm's pre-delay, combs and all-passes at this
// rate, over a range of rangeLength frames, would need more than kReverbLineBytes.
bool ReverbAlgorithmFits(TMessages& messages, const TReverbAlgorithm& algorithm, uint32_t rate, uint32_t rangeLength);

// The algorithm files of a directory, in the order the list and the loading
// by index share: by file name.
std::vector<std::filesystem::path> FindReverbAlgorithmFiles(const std::filesystem::path& directory);

// What the Reverb dialog lists: the directory searched and the "Name" of each
// file found there, in file order (empty and repeated names included).
struct TReverbAlgorithmList {
    std::filesystem::path directory;
    std::vector<std::string> names;
};

// Lists the algorithms of the program directory (empty: the current
// directory). A directory that cannot be used is reported ("Cannot change to
// the Tamsora directory specified in TAMSO.INI, " + directory) and the current
// directory searched instead. False, after "Cannot find any files containing
// reverb algorithms.", when there is no algorithm file.
bool ListReverbAlgorithms(TMessages& messages, const std::filesystem::path& programDirectory,
                          TReverbAlgorithmList& list);

// The list entry to select when the dialog is shown: with no algorithm kept
// yet (−1) the first whose name begins with "Concert hall 1" (in any case),
// otherwise the kept index; −1 when there is no such entry.
int InitialReverbSelection(const std::vector<std::string>& names, int keptIndex);

// Reads the algorithm at the kept index (−1: the first) of the directory's
// files as they are now. False, after "Cannot find any files containing
// reverb algorithms.", when there is no file at that index.
bool LoadReverbAlgorithm(TMessages& messages, const std::filesystem::path& directory, int index, float reverbTime,
                         TReverbAlgorithm& algorithm);
