#include "settings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "core/profile.h"

namespace fs = std::filesystem;

namespace {

const char kSection[] = "TAMSO";
const char kRecentSection[] = "Recent Files";
// Stands for a key that is not in the file.
constexpr int kMissing = INT32_MIN;

// The system's integer reader: an unsigned 16-bit result.
int16_t ReadWord(const TProfile& profile, const char* key, int fallback) {
    // Only the low 16 bits survive and are then taken as signed: 65535 becomes −1 and 40000
    // becomes −25536. Callers that need the upper half cast the result back to uint16_t.
    return int16_t(uint16_t(profile.GetInt(kSection, key, fallback)));
}

// Device indexes are stored as −1 when no device is selected.
int16_t ReadIndex(const TProfile& profile, const char* key) {
    const int value = profile.GetSignedInt(kSection, key, 0);
    // Out-of-range values are clamped rather than wrapped: −5 gives −1 and 70000 gives 32767. A
    // missing key gives 0.
    return int16_t(value < -1 ? -1 : value > INT16_MAX ? INT16_MAX : value);
}

// The decimal value of the text's leading digits (after blanks); 0 without any.
uint32_t DecimalValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    uint64_t value = 0;
    // The cast matters because isdigit is undefined for negative char values. Reading stops at the
    // first other character, so "44100 Hz" gives 44100 and "-5" gives 0.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + uint64_t(text[i] - '0');
        // Checked after each digit, so value is at most UINT32_MAX before the next multiplication
        // and the 64-bit sum cannot overflow, however long the text is.
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return uint32_t(value);
}

}  // namespace

bool IsSmpteRate(int framesPerSecond) {
    return framesPerSecond == 24 || framesPerSecond == 25 || framesPerSecond == 30 || framesPerSecond == 100;
}

void TSettings::Load(const TProfile& p) {
    ReadEqualizerSettings(p, equalizer);
    framesPerSecond = ReadWord(p, "SMPTE-FramesPerSecond", 25);
    // Any other rate would give SMPTE texts without frames and a time ruler
    // that divides by zero.
    if (!IsSmpteRate(framesPerSecond)) framesPerSecond = 25;
    // "TimeFormat": 0 h:mm:ss.mmm, 1 SMPTE.
    const bool before = !p.Has(kSection, "TimeFormat") && p.Has(kSection, "SMPTE-FramesPerSecond");
    smpteTime = before || ReadWord(p, "TimeFormat", 0) == 1;
    inputDevice = ReadIndex(p, "InputDevice");
    outputDevice = ReadIndex(p, "OutputDevice");
    spectrogramAccuracy = ReadWord(p, "SpectrogramAccuracy", 1);
    spectrogramColorSet = ReadWord(p, "SpectrogramColorSet", 0);
    spectrogramBandWidth = ReadWord(p, "SpectrogramBandWidth", 1);
    realtimeSpectrum = ReadWord(p, "RealtimeSpectrum", 0);
    previewSeconds = ReadWord(p, "PreviewSeconds", 5);
    if (previewSeconds < 1) previewSeconds = 5;
    undo = ReadWord(p, "Undo", 1) != 0;
    undoLevels = std::max<uint16_t>(uint16_t(ReadWord(p, "UndoLevels", 100)), 1);
    undoDiskMB = uint16_t(ReadWord(p, "UndoDiskMB", 2048));
    timeRuler = ReadWord(p, "TimeRuler", 1) != 0;
    directEdit = ReadWord(p, "DirectEdit", 0) != 0;
    stereo = ReadWord(p, "Stereo", 1) != 0;
    resolution = ReadWord(p, "Resolution", 16);
    // Read as text of at most 39 characters.
    samplingRate = DecimalValue(p.GetString(kSection, "SamplingRate", "44100").substr(0, 39));
    defSoundDir = p.GetString(kSection, "DefSoundDir", "");
    temporaryDir = p.GetString(kSection, "TemporaryDir", "");
    defDir = p.GetString(kSection, "DefDir", "");
    ditherOnImport = ReadWord(p, "DitherOnImport", 1) != 0;
    classicLook = ReadWord(p, "ClassicLook", 0) != 0;
    tabbedWindows = ReadWord(p, "TabbedWindows", 0) != 0;
    const TWindowPlace place{p.GetSignedInt(kSection, "FrameLeft", kMissing), p.GetSignedInt(kSection, "FrameTop", kMissing),
                             p.GetInt(kSection, "FrameWidth", 0), p.GetInt(kSection, "FrameHeight", 0),
                             ReadWord(p, "FrameMaximized", 0) != 0};
    framePlace.reset();
    if (place.left != kMissing && place.top != kMissing && place.width > 0 && place.height > 0) framePlace = place;
    const int analyzerLeft = p.GetSignedInt(kSection, "AnalyzerLeft", kMissing);
    const int analyzerTop = p.GetSignedInt(kSection, "AnalyzerTop", kMissing);
    analyzerPosition.reset();
    if (analyzerLeft != kMissing && analyzerTop != kMissing) analyzerPosition = std::pair{analyzerLeft, analyzerTop};
    recentFiles.clear();
    for (size_t i = 1; i <= kRecentFiles; ++i) {
        const std::string file = p.GetString(kRecentSection, "File" + std::to_string(i), "");
        if (!file.empty()) recentFiles.push_back(file);
    }
}

void TSettings::Save(TProfile& p) const {
    WriteEqualizerSettings(p, equalizer);
    p.SetInt(kSection, "SMPTE-FramesPerSecond", framesPerSecond);
    p.SetInt(kSection, "TimeFormat", smpteTime ? 1 : 0);
    p.SetInt(kSection, "InputDevice", inputDevice);
    p.SetInt(kSection, "OutputDevice", outputDevice);
    p.SetString(kSection, "DefSoundDir", defSoundDir);
    p.SetString(kSection, "TemporaryDir", temporaryDir);
    p.SetInt(kSection, "SpectrogramAccuracy", spectrogramAccuracy);
    p.SetInt(kSection, "SpectrogramColorSet", spectrogramColorSet);
    p.SetInt(kSection, "SpectrogramBandWidth", spectrogramBandWidth);
    p.SetInt(kSection, "Undo", undo);
    p.SetInt(kSection, "UndoLevels", undoLevels);
    p.SetInt(kSection, "UndoDiskMB", undoDiskMB);
    p.SetInt(kSection, "DirectEdit", directEdit);
    p.SetInt(kSection, "TimeRuler", timeRuler);
    p.SetInt(kSection, "RealtimeSpectrum", realtimeSpectrum);
    p.SetInt(kSection, "Resolution", resolution);
    p.SetString(kSection, "SamplingRate", std::to_string(samplingRate));
    p.SetInt(kSection, "Stereo", stereo);
    p.SetString(kSection, "DefDir", defDir);
    p.SetInt(kSection, "DitherOnImport", ditherOnImport);
    p.SetInt(kSection, "ClassicLook", classicLook);
    p.SetInt(kSection, "TabbedWindows", tabbedWindows);
    p.SetInt(kSection, "PreviewSeconds", previewSeconds);
    if (framePlace) {
        p.SetInt(kSection, "FrameLeft", framePlace->left);
        p.SetInt(kSection, "FrameTop", framePlace->top);
        p.SetInt(kSection, "FrameWidth", framePlace->width);
        p.SetInt(kSection, "FrameHeight", framePlace->height);
        p.SetInt(kSection, "FrameMaximized", framePlace->maximized);
    }
    if (analyzerPosition) {
        p.SetInt(kSection, "AnalyzerLeft", analyzerPosition->first);
        p.SetInt(kSection, "AnalyzerTop", analyzerPosition->second);
    }
    // Every slot is written, so a list that got shorter leaves no old entries.
    for (size_t i = 0; i < kRecentFiles; ++i)
        p.SetString(kRecentSection, "File" + std::to_string(i + 1), i < recentFiles.size() ? recentFiles[i] : "");
}

namespace {

// Makes a path absolute and resolves "." and ".." by text alone, so the file need not exist and
// symbolic links stay unresolved: "/a/b/../c.wav" becomes "/a/c.wav". If no absolute path can be
// formed, the given one is normalized instead.
fs::path NormalPath(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

}  // namespace

void AddRecentFile(TSettings& settings, const fs::path& path) {
    // Dropping the path first keeps it from appearing twice and moves a known file to the front:
    // adding B to A, B, C gives B, A, C.
    DropRecentFile(settings, path);
    std::vector<std::string>& files = settings.recentFiles;
    files.insert(files.begin(), NormalPath(path).string());
    // The list is newest first, so the cut removes the oldest entry.
    if (files.size() > TSettings::kRecentFiles) files.resize(TSettings::kRecentFiles);
}

void DropRecentFile(TSettings& settings, const fs::path& path) {
    const fs::path wanted = NormalPath(path);
    std::vector<std::string>& files = settings.recentFiles;
    std::erase_if(files, [&](const std::string& file) {
        std::error_code error;
        // Comparing the paths also finds files that no longer exist. For existing ones, equivalent
        // catches other names of the same file, such as links; with the error argument it returns
        // false instead of throwing when a file is missing.
        return fs::path(file) == wanted || fs::equivalent(file, wanted, error);
    });
}

fs::path TSettings::ProgramDirectory() const { return defDir.empty() ? DataDirectory() : fs::path(defDir); }

fs::path SettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    // A variable that is set but empty counts as unset.
    if (config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        // getenv returns null for an unset variable, and a path must not be built from a null
        // pointer.
        base = fs::path(home ? home : "") / ".config";
    }
    return base / "tamsora" / "tamso.ini";
}

fs::path DataDirectory() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Goes from the executable's directory to its sibling share directory: a program in
        // /usr/bin looks in /usr/share/tamsora. If that is not a directory, or the link cannot be
        // read, the path built into the program is used.
        const fs::path installed = exe.parent_path().parent_path() / "share" / "tamsora";
        if (fs::is_directory(installed, error)) return installed;
    }
    return TAMSORA_SOURCE_RESOURCES;
}

void LoadSettings(TSettings& settings) {
    TProfile profile(SettingsPath());
    // The result is not checked, because the reads in TSettings::Load pass fallbacks for keys the
    // profile lacks.
    profile.Load();
    settings.Load(profile);
}

void SaveSettings(const TSettings& settings) {
    TProfile profile(SettingsPath());
    // A file that cannot be read is left alone rather than replaced.
    if (profile.Load()) {
        // The settings are laid over the file's freshly loaded content, which is how a window
        // place that Save skips is carried over.
        settings.Save(profile);
        profile.Save();
    }
}
