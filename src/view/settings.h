#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/equalizer_settings.h"
#include "core/time_format.h"

class TProfile;

// A window's place on the desktop, in logical screen pixels.
struct TWindowPlace {
    int left = 0, top = 0, width = 0, height = 0;
    bool maximized = false;
    bool operator==(const TWindowPlace&) const = default;
};

// The program's persistent settings: sections "TAMSO", "Equalizer" and
// "Recent Files" of tamso.ini. Loaded once when the frame is built and
// written as a whole.
struct TSettings {
    TEqualizerSettings equalizer;

    int16_t framesPerSecond = 25;  // SMPTE frames: 24, 25, 30 or 100
    // Times as SMPTE frames instead of h:mm:ss.mmm; a file of before the
    // choice existed (it has "SMPTE-FramesPerSecond" but no "TimeFormat")
    // keeps SMPTE.
    bool smpteTime = false;
    int16_t inputDevice = 0;       // device index, −1 when none is selected
    int16_t outputDevice = 0;
    int16_t spectrogramAccuracy = 1;   // 0 very fine, 1 fine, 2 coarse
    int16_t spectrogramColorSet = 0;   // 0 grey scale, 1 colour spectrum
    int16_t spectrogramBandWidth = 1;  // highest frequency: rate ÷ (2 × this): 1, 2 or 4
    int16_t realtimeSpectrum = 0;
    int16_t previewSeconds = 5;  // how much of the mark an effect dialog's Preview plays
    bool undo = true;
    uint16_t undoLevels = 100;    // records the history keeps, at least 1
    uint16_t undoDiskMB = 2048;   // disk space of the history's files
    bool timeRuler = true;
    bool directEdit = false;
    bool stereo = true;
    int16_t resolution = 16;  // bits per sample proposed by File New
    uint32_t samplingRate = 44100;
    std::string defSoundDir;
    std::string temporaryDir;
    // The program's directory (reverb algorithms, EFFECTS/) as stored; empty
    // means the program's own data directory, see ProgramDirectory.
    std::string defDir;
    // Sound of more than 16 bits opens as 16-bit with TPDF dither, else rounded.
    bool ditherOnImport = true;

    // The classic bevelled look (Fusion with a fixed light-grey palette)
    // instead of the desktop's style and palette.
    bool classicLook = false;
    // MDI children shown as tabs.
    bool tabbedWindows = false;
    // Where the frame was when the program last ended; none at first start.
    std::optional<TWindowPlace> framePlace;
    // Where the realtime analyzer was last moved to (its top-left corner).
    std::optional<std::pair<int, int>> analyzerPosition;
    // File > Recent: the most recently opened or saved sound files first.
    std::vector<std::string> recentFiles;
    static constexpr size_t kRecentFiles = 8;

    // Missing keys and a missing file give the defaults.
    void Load(const TProfile& profile);
    // Every key, one call each, in the file's fixed order.
    void Save(TProfile& profile) const;

    // How every time text of the desktop is written.
    TTimeFormat TimeFormat() const {
        return smpteTime ? TTimeFormat::Smpte(framesPerSecond) : TTimeFormat::Clock();
    }

    // "DefDir" when set, else the data directory the program runs with.
    std::filesystem::path ProgramDirectory() const;
};

// Puts path first among the recent files (an earlier entry of the same
// file goes), keeping at most kRecentFiles.
void AddRecentFile(TSettings& settings, const std::filesystem::path& path);
// Removes path from the recent files.
void DropRecentFile(TSettings& settings, const std::filesystem::path& path);

// The SMPTE frame rates the program can show.
bool IsSmpteRate(int framesPerSecond);

// $XDG_CONFIG_HOME/tamsora/tamso.ini, ~/.config/tamsora/tamso.ini without it.
std::filesystem::path SettingsPath();

// The installed data directory (<prefix>/share/tamsora) when the program runs
// from its installed place, else the source tree's resources/.
std::filesystem::path DataDirectory();

// Reads the settings from SettingsPath(); failures are silent.
void LoadSettings(TSettings& settings);
// Writes the settings to SettingsPath(); a failed write goes unnoticed.
void SaveSettings(const TSettings& settings);
