#include "sound_file_type.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <span>

namespace {

// Both lists must stay in ascending order: RateForType takes the first rate that is high enough
// and falls back on the last.
constexpr std::array<uint32_t, 5> kOpusRates = {8000, 12000, 16000, 24000, 48000};
constexpr std::array<uint32_t, 9> kMp3Rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

std::span<const uint32_t> TypeRates(TSoundFileType type) {
    switch (type) {
        case TSoundFileType::Opus: return kOpusRates;
        case TSoundFileType::Mp3: return kMp3Rates;
        default: return {};
    }
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative char values, as in
    // non-ASCII names.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

const std::vector<TSoundFileTypeInfo>& SoundFileTypes() {
    static const std::vector<TSoundFileTypeInfo> types = {
        {TSoundFileType::Wave, "WAVE", "wave", "wav", "*.wav", false, SF_FORMAT_WAV, true},
        {TSoundFileType::Flac, "FLAC", "flac", "flac", "*.flac", false, SF_FORMAT_FLAC, true},
        {TSoundFileType::OggVorbis, "Ogg Vorbis", "vorbis", "ogg", "*.ogg *.oga", true, SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
        {TSoundFileType::Opus, "Opus", "opus", "opus", "*.opus", true, SF_FORMAT_OGG | SF_FORMAT_OPUS, true},
        {TSoundFileType::Mp3, "MP3", "mp3", "mp3", "*.mp3", true, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true},
        {TSoundFileType::Aiff, "AIFF", "aiff", "aiff", "*.aif *.aiff", false, SF_FORMAT_AIFF, true},
        {TSoundFileType::W64, "W64", "w64", "w64", "*.w64", false, SF_FORMAT_W64, false},
        {TSoundFileType::Rf64, "RF64", "rf64", "rf64", "*.rf64", false, SF_FORMAT_RF64, false},
        {TSoundFileType::Caf, "CAF", "caf", "caf", "*.caf", false, SF_FORMAT_CAF, false},
    };
    return types;
}

const TSoundFileTypeInfo& TypeInfo(TSoundFileType type) {
    for (const TSoundFileTypeInfo& info : SoundFileTypes())
        if (info.type == type) return info;
    // A type without a row gets the first one, WAVE, so the order of the table matters here.
    return SoundFileTypes().front();
}

std::optional<TSoundFileType> TypeFromExtension(const std::filesystem::path& path) {
    const std::string extension = Lower(path.extension().string());
    // Turns away a path with no extension and one ending in a bare dot.
    if (extension.size() < 2) return std::nullopt;
    const std::string bare = extension.substr(1);
    // Second spellings, checked apart because a row holds a single extension.
    if (bare == "oga") return TSoundFileType::OggVorbis;
    if (bare == "aif") return TSoundFileType::Aiff;
    for (const TSoundFileTypeInfo& info : SoundFileTypes())
        if (bare == info.extension) return info.type;
    return std::nullopt;
}

std::optional<TSoundFileType> TypeFromKey(const std::string& key) {
    const std::string lower = Lower(key);
    for (const TSoundFileTypeInfo& info : SoundFileTypes())
        if (lower == info.key) return info.type;
    return std::nullopt;
}

// Goes up to the next rate the type takes, or down to its highest: Opus turns 44100 into 48000,
// and MP3 turns 96000 into 48000.
uint32_t RateForType(TSoundFileType type, uint32_t rate) {
    const std::span<const uint32_t> rates = TypeRates(type);
    if (rates.empty()) return rate;
    for (const uint32_t held : rates)
        if (held >= rate) return held;
    return rates.back();
}

std::string TypeRatesText(TSoundFileType type) {
    const std::span<const uint32_t> rates = TypeRates(type);
    std::string text;
    for (size_t i = 0; i < rates.size(); ++i) {
        // Puts "or" before the last rate, as in "8000, 12000, 16000, 24000 or 48000 Hz"; a type
        // without a list gives an empty text.
        if (i > 0) text += i + 1 == rates.size() ? " or " : ", ";
        text += std::to_string(rates[i]);
    }
    return text.empty() ? text : text + " Hz";
}
