#include "sndfile_tags.h"

#include <iterator>
#include <vector>

#include "notes.h"

namespace {

int StringId(TTagField field) {
    switch (field) {
        case TTagField::Title: return SF_STR_TITLE;
        case TTagField::Artist: return SF_STR_ARTIST;
        case TTagField::Album: return SF_STR_ALBUM;
        case TTagField::Date: return SF_STR_DATE;
        case TTagField::Comment: return SF_STR_COMMENT;
        case TTagField::TrackNumber: return SF_STR_TRACKNUMBER;
        case TTagField::Genre: return SF_STR_GENRE;
    }
    return SF_STR_COMMENT;
}

bool TypeHolds(TSoundFileType type, TTagField field) {
    switch (type) {
        case TSoundFileType::Aiff:
            return field == TTagField::Title || field == TTagField::Artist || field == TTagField::Comment;
        case TSoundFileType::W64: return false;
        default: return true;
    }
}

// ID3's numbered genres, 0 to 79.
constexpr const char* kId3Genres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal", "New Age",
    "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska",
    "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion",
    "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
    "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
    "Musical", "Rock & Roll", "Hard Rock"};

// An ID3 genre as "(17)" or "(17)Rock" becomes "Rock"; others stay.
std::string Id3GenreName(const std::string& genre) {
    const size_t close = genre.find(')');
    if (genre.size() < 3 || genre[0] != '(' || close == std::string::npos || close > 4) return genre;
    if (close + 1 < genre.size()) return genre.substr(close + 1);
    size_t number = 0;
    for (size_t i = 1; i < close; ++i) {
        if (genre[i] < '0' || genre[i] > '9') return genre;
        number = number * 10 + size_t(genre[i] - '0');
    }
    return number < std::size(kId3Genres) ? kId3Genres[number] : genre;
}

void AppendNote(std::string* note, const std::string& text) {
    if (note) *note = JoinNotes(*note, text);
}

}  // namespace

TSoundTags ReadSndfileTags(SNDFILE* file, int format) {
    TSoundTags tags;
    for (const TTagFieldInfo& info : TagFields())
        if (const char* value = sf_get_string(file, StringId(info.field))) tags.Set(info.field, TagTextAsUtf8(value));
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
        tags.Set(TTagField::Genre, Id3GenreName(tags.Get(TTagField::Genre)));
    return tags;
}

void WriteSndfileTags(SNDFILE* file, TSoundFileType type, const TSoundTags& tags, std::string* note) {
    const char* typeName = TypeInfo(type).name;
    std::vector<std::string> notHeld, failed;
    size_t lost = 0;
    for (const TTagFieldInfo& info : TagFields()) {
        const std::string& value = tags.Get(info.field);
        if (value.empty()) continue;
        if (!TypeHolds(type, info.field)) {
            notHeld.push_back(info.label);
            continue;
        }
        const std::string text = type == TSoundFileType::Mp3 ? TagTextAsLatin1(value, lost) : value;
        if (sf_set_string(file, StringId(info.field), text.c_str()) != 0) failed.push_back(info.label);
    }
    const auto list = [](const std::vector<std::string>& labels) {
        std::string text;
        for (size_t i = 0; i < labels.size(); ++i) text += (i == 0 ? "" : ", ") + labels[i];
        return text;
    };
    if (!notHeld.empty())
        AppendNote(note, "Tags that " + std::string(typeName) + " files do not hold are left out: " + list(notHeld) + ".");
    if (!failed.empty()) AppendNote(note, "Tags that could not be written: " + list(failed) + ".");
    if (lost > 0)
        AppendNote(note, "MP3 tags hold Latin-1 text: " + std::to_string(lost) + " characters were written as ?.");
}
