#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The descriptive tags a sound file carries and a take keeps from its file
// to every file written from it. Values are UTF-8; empty means not set.
enum class TTagField { Title, Artist, Album, Date, Comment, TrackNumber, Genre };
constexpr size_t kTagFieldCount = 7;

struct TTagFieldInfo {
    TTagField field;
    const char* key;     // "tracknumber": the state file's and info --json's name
    const char* label;   // "Track number": as the Properties dialog and info show it
    const char* riffId;  // the WAVE LIST INFO chunk: "ITRK"
};

// Every field, in the order dialogs and listings show them.
const std::array<TTagFieldInfo, kTagFieldCount>& TagFields();
std::optional<TTagField> TagFieldFromKey(const std::string& key);

struct TSoundTags {
    // Not an aggregate: GCC 12 fails on value-initialising aggregates that hold one.
    TSoundTags() {}
    std::array<std::string, kTagFieldCount> values;

    const std::string& Get(TTagField field) const { return values[size_t(field)]; }
    void Set(TTagField field, std::string value) { values[size_t(field)] = std::move(value); }
    bool Empty() const;
    bool operator==(const TSoundTags& other) const { return values == other.values; }
};

// Tag text as UTF-8: text that is valid UTF-8 stays as it is, any other is
// read as Latin-1 (what older tags hold); trailing zero bytes go.
std::string TagTextAsUtf8(const std::string& bytes);
// UTF-8 tag text as Latin-1 (what ID3 text holds); lost counts the
// characters Latin-1 has not, written as '?'.
std::string TagTextAsLatin1(const std::string& text, size_t& lost);
