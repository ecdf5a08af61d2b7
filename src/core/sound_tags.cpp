#include "sound_tags.h"

#include <algorithm>

namespace {

const std::array<TTagFieldInfo, kTagFieldCount> kFields = {{
    {TTagField::Title, "title", "Title", "INAM"},
    {TTagField::Artist, "artist", "Artist", "IART"},
    {TTagField::Album, "album", "Album", "IPRD"},
    {TTagField::Date, "date", "Date", "ICRD"},
    {TTagField::Comment, "comment", "Comment", "ICMT"},
    {TTagField::TrackNumber, "tracknumber", "Track number", "ITRK"},
    {TTagField::Genre, "genre", "Genre", "IGNR"},
}};

// The length of the UTF-8 sequence that starts at i and the character it
// codes; 0 when no valid sequence starts there.
size_t Utf8SequenceAt(const std::string& text, size_t i, uint32_t& code) {
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    const size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (length == 0 || i + length > text.size()) return 0;
    code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < smallest || code > 0x10FFFF || surrogate ? 0 : length;
}

size_t Utf8SequenceAt(const std::string& text, size_t i) {
    uint32_t code = 0;
    return Utf8SequenceAt(text, i, code);
}

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

const std::array<TTagFieldInfo, kTagFieldCount>& TagFields() { return kFields; }

std::optional<TTagField> TagFieldFromKey(const std::string& key) {
    for (const TTagFieldInfo& info : kFields)
        if (key == info.key) return info.field;
    return std::nullopt;
}

bool TSoundTags::Empty() const {
    for (const std::string& value : values)
        if (!value.empty()) return false;
    return true;
}

std::string TagTextAsUtf8(const std::string& bytes) {
    std::string text = bytes;
    while (!text.empty() && text.back() == '\0') text.pop_back();
    if (IsUtf8(text)) return text;
    std::string out;
    for (const char c : text) {
        const uint8_t b = uint8_t(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string TagTextAsLatin1(const std::string& text, size_t& lost) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        uint32_t code = 0;
        const size_t length = Utf8SequenceAt(text, i, code);
        if (length > 0 && code <= 0xFF) {
            out += char(code);
        } else {
            out += '?';
            ++lost;
        }
        i += std::max<size_t>(length, 1);
    }
    return out;
}
