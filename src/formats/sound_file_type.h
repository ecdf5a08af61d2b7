#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The kinds of sound file Tamsora writes.
enum class TSoundFileType { Wave, Flac, OggVorbis, Opus, Mp3, Aiff, W64, Rf64, Caf };

struct TSoundFileTypeInfo {
    TSoundFileType type;
    const char* name;        // as dialogs and descriptions show it: "Ogg Vorbis"
    const char* key;         // the batch front end's --format value: "vorbis"
    const char* extension;   // what a file name of this type ends with, lower case: "ogg"
    const char* patterns;    // the file dialog's patterns: "*.ogg *.oga"
    bool lossy;
    int libsndfileFormat;    // major format and codec; the sample encoding comes from the bits
    bool listed;             // offered by the Save As and Export dialogs
};

// Every type, those the dialogs list first and in their order; W64, RF64 and
// CAF come last, for files opened from them and written back and for names
// that ask for them.
const std::vector<TSoundFileTypeInfo>& SoundFileTypes();
const TSoundFileTypeInfo& TypeInfo(TSoundFileType type);
// By the name's extension, without regard to case; none for an unknown one.
std::optional<TSoundFileType> TypeFromExtension(const std::filesystem::path& path);
std::optional<TSoundFileType> TypeFromKey(const std::string& key);

// The patterns of every file Tamsora opens, for the Open dialog.
constexpr const char* kSoundFilePatterns = "*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.w64 *.rf64 *.caf";

// The rate a file of the type is written at for a take of this rate: the
// rate itself where the type holds any rate, else the nearest one at or above
// it that the type holds (the highest when none is).
uint32_t RateForType(TSoundFileType type, uint32_t rate);
// The rates a type holds, empty when it holds any, as "8000, 12000, … or 48000 Hz".
std::string TypeRatesText(TSoundFileType type);
