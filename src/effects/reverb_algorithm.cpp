#include "reverb_algorithm.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/app_context.h"
#include "core/profile.h"

namespace {

const char kSection[] = "REV_Algorithm";
// Values are read into 80-character buffers.
constexpr size_t kValueCharacters = 79;
const char kNoAlgorithms[] = "Cannot find any files containing reverb algorithms.";

std::string ReadText(const TProfile& profile, const std::string& key, const std::string& fallback) {
    std::string text = profile.GetString(kSection, key, fallback);
    if (text.size() > kValueCharacters) text.resize(kValueCharacters);
    return text;
}

float ReadNumber(const TProfile& profile, const std::string& key, const std::string& fallback) {
    return float(ParseDecimal(ReadText(profile, key, fallback)));
}

// "RVT" (exactly these upper-case letters) stands for the chosen reverb time.
float ReadTime(const TProfile& profile, const std::string& key, float reverbTime) {
    // A missing key counts as "RVT" and takes the chosen time. Other spellings such as "rvt" go to
    // the parser and give 0, a filter that does not recirculate.
    const std::string text = ReadText(profile, key, "RVT");
    return text == "RVT" ? reverbTime : float(ParseDecimal(text));
}

int FilterCount(const TProfile& profile, const char* key) {
    // Keeps the counts within the arrays of TReverbAlgorithm, which the reading loops index up to
    // them.
    return std::clamp(profile.GetInt(kSection, key, 0), 0, TReverbAlgorithm::kMaxFilters);
}

bool IsAlgorithmFileName(const std::string& name) {
    // Four characters are enough, so a file named just ".rev" qualifies.
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& ch : extension) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return extension == ".rev";
}

bool StartsWithIgnoringCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

double ParseDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The sign is taken by hand because from_chars does not accept a leading plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Only digits and a point may start the number (no "inf", "nan" or a second sign).
    if (i == text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) return 0;
    double value = 0;
    // Parsing stops at the first character that does not belong to the number, so " -2.5 s" gives
    // −2.5.
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                              std::chars_format::general);
    // A lone point, or a number out of double's range such as "1e999", gives 0.
    if (error != std::errc() || end == text.data() + i) return 0;
    return negative ? -value : value;
}

TReverbAlgorithm ReadReverbAlgorithm(const std::filesystem::path& file, float reverbTime) {
    TProfile profile(file);
    profile.Load();
    TReverbAlgorithm a;
    a.file = file;
    a.name = ReadText(profile, "Name", "");
    a.combCount = FilterCount(profile, "CombFilters");
    a.allPassCount = FilterCount(profile, "AllPassFilters");
    a.darkness = profile.GetInt(kSection, "Darkness", 0);
    a.preDelay = ReadNumber(profile, "PreDelay", "0");
    for (int i = 0; i < a.combCount; ++i) {
        const std::string n = std::to_string(i + 1);
        a.combCycles[i] = ReadNumber(profile, "CF" + n + "_Cycle", "");
        a.combTimes[i] = ReadTime(profile, "CF" + n + "_Times", reverbTime);
    }
    for (int j = 0; j < a.allPassCount; ++j) {
        const std::string n = std::to_string(j + 1);
        a.allPassCycles[j] = ReadNumber(profile, "APF" + n + "_Cycle", "");
        a.allPassTimes[j] = ReadTime(profile, "APF" + n + "_Time", reverbTime);
    }
    return a;
}

bool ReverbAlgorithmFits(TMessages& messages, const TReverbAlgorithm& algorithm, uint32_t rate, uint32_t rangeLength) {
    // A line holds one 32-bit value per frame of its loop, and never more
    // frames than the range has, plus one.
    const auto lineBytes = [&](float seconds) {
        const double frames = std::trunc(double(rate) * double(seconds));
        return frames > 0 ? 4 * std::min(frames, double(rangeLength) + 1) : 0.0;
    };
    double bytes = lineBytes(algorithm.preDelay);
    for (int i = 0; i < std::clamp(algorithm.combCount, 0, TReverbAlgorithm::kMaxFilters); ++i)
        bytes += lineBytes(algorithm.combCycles[i]);
    for (int j = 0; j < std::clamp(algorithm.allPassCount, 0, TReverbAlgorithm::kMaxFilters); ++j)
        bytes += lineBytes(algorithm.allPassCycles[j]);
    if (bytes <= double(kReverbLineBytes)) return true;
    messages.ErrorBox("The delay lines of the reverb algorithm " + algorithm.file.string() +
                           " would take more than 64 MB.",
                       "");
    return false;
}

std::vector<std::filesystem::path> FindReverbAlgorithmFiles(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code forms report failure without throwing: a directory that cannot be opened
    // gives an empty list, and an error midway ends the search with the files found so far.
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that an entry whose type cannot be read is skipped instead of
        // ending the loop.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsAlgorithmFileName(it->path().filename().string()))
            files.push_back(it->path());
    }
    // Directory iteration has no specified order, so without the sort a kept index could mean a
    // different file on the next search. The comparison is case-sensitive: "B.rev" comes before
    // "a.rev".
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

bool ListReverbAlgorithms(TMessages& messages, const std::filesystem::path& programDirectory,
                          TReverbAlgorithmList& list) {
    std::error_code ec;
    list.directory = programDirectory.empty() ? std::filesystem::current_path(ec) : programDirectory;
    if (!std::filesystem::is_directory(list.directory, ec)) {
        messages.ErrorBox("Cannot change to the Tamsora directory specified in TAMSO.INI, ", programDirectory.string());
        list.directory = std::filesystem::current_path(ec);
    }
    list.names.clear();
    const auto files = FindReverbAlgorithmFiles(list.directory);
    if (files.empty()) {
        messages.ErrorBox(kNoAlgorithms, "");
        return false;
    }
    for (const auto& file : files) {
        TProfile profile(file);
        profile.Load();
        list.names.push_back(ReadText(profile, "Name", ""));
    }
    return true;
}

int InitialReverbSelection(const std::vector<std::string>& names, int keptIndex) {
    if (keptIndex == -1) {
        for (size_t i = 0; i < names.size(); ++i)
            if (StartsWithIgnoringCase(names[i], "Concert hall 1")) return int(i);
        return -1;
    }
    // The sign is tested before the conversion to size_t, which would turn a negative index into a
    // huge one.
    return keptIndex >= 0 && size_t(keptIndex) < names.size() ? keptIndex : -1;
}

bool LoadReverbAlgorithm(TMessages& messages, const std::filesystem::path& directory, int index, float reverbTime,
                         TReverbAlgorithm& algorithm) {
    const auto files = FindReverbAlgorithmFiles(directory);
    const size_t skip = index < 0 ? 0 : size_t(index);
    if (skip >= files.size()) {
        messages.ErrorBox(kNoAlgorithms, "");
        return false;
    }
    algorithm = ReadReverbAlgorithm(files[skip], reverbTime);
    return true;
}
