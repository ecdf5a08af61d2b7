#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// An initialisation (ini) file with the classic semantics: sections and keys
// match without regard to (ASCII) case; a value is the text after the first
// '=' with surrounding blanks removed, taken literally (no escapes, no lists,
// no quotes); an integer read takes the value's leading decimal digits, or the
// default when there are none; writing rewrites the whole file, keeping every
// other section, key, comment and line order. Lines before the first section
// header belong to no section and are kept as they are.
class TProfile {
public:
    explicit TProfile(std::filesystem::path path);

    // Reads the file; a missing file is an empty profile. False when it
    // exists but cannot be read.
    bool Load();
    // Writes the whole file: a new file beside the target (the directory is
    // created when missing) renamed into place. False on failure, with the
    // old file untouched; no message, the callers decide whether to show one.
    bool Save() const;

    bool Has(const std::string& section, const std::string& key) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // "12abc" gives 12; "-5", "abc" and "" give the fallback; more digits
    // than an int holds give INT_MAX.
    int GetInt(const std::string& section, const std::string& key, int fallback) const;
    // As GetInt, with an optional '+' or '-' before the digits; for keys that
    // store negative numbers. Saturates at INT_MIN and INT_MAX.
    int GetSignedInt(const std::string& section, const std::string& key, int fallback) const;
    // A new key goes after the last key of its section, a new section at the
    // end of the file. A value is cut at its first line break.
    void SetString(const std::string& section, const std::string& key, const std::string& value);
    void SetInt(const std::string& section, const std::string& key, int value);
    // The keys of a section in file order, each once, as first written.
    std::vector<std::string> Keys(const std::string& section) const;

    const std::filesystem::path& Path() const { return path_; }

private:
    enum class TLineKind { Text, Header, Entry };
    struct TLine {
        TLineKind kind = TLineKind::Text;
        std::string text;     // the line as read or as it will be written, without its line end
        std::string section;  // Header and Entry: the section's name as written in its header
        std::string key;      // Entry only
        std::string value;    // Entry only
    };
    // The index of the key's first line, or lines_.size() when it is missing.
    size_t Find(const std::string& section, const std::string& key) const;

    std::filesystem::path path_;
    std::vector<TLine> lines_;
    bool crlf_ = false;  // the file ended its first line with CR LF; rewriting keeps that
};

// Writes bytes to a new file beside path and renames it over path, which
// keeps its permission bits (the directory is created when missing). A
// symbolic link is followed, so the file it points at is replaced and the
// link stays. False, with the old file untouched, on failure.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// One-call forms over a file, as the settings and algorithm files use them.
// A file that exists but cannot be read gives the fallbacks, and
// WriteProfileString leaves it alone.
int ReadProfileInt(const std::filesystem::path& path, const std::string& section, const std::string& key,
                   int fallback);
std::string ReadProfileString(const std::filesystem::path& path, const std::string& section,
                              const std::string& key, const std::string& fallback);
bool WriteProfileString(const std::filesystem::path& path, const std::string& section, const std::string& key,
                        const std::string& value);
