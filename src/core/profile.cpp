/*
 * Reads, edits and writes files of [section] headers and key=value entries, keeping comments and
 * other lines as they are. Load splits the file into lines_, where each line has its text beside
 * the section, key and value parsed from it. Lookups go by the parsed fields and Save writes the
 * texts, so SetString has to change both. Names match without regard to ASCII case, and the first
 * matching entry counts. The functions at the end load the file anew on each call.
 */
#include "profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>

#include "file_checks.h"

namespace {

constexpr std::string_view kBlanks = " \t\v\f\r";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The result points into text and lasts no longer than the characters behind it.
std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Folds A to Z only, whatever the locale; other bytes, such as accented letters in UTF-8, have to
// match exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the leading decimal digits of text, saturated at limit; false
// when text does not start with a digit.
bool LeadingNumber(std::string_view text, int64_t limit, int64_t& number) {
    if (text.empty() || !IsDigit(text[0])) return false;
    number = 0;
    for (size_t i = 0; i < text.size() && IsDigit(text[i]); ++i) {
        // Number is below limit before each step, and the callers' limits are at most 2^31, so the
        // product fits in 64 bits. Text after the digits is ignored: "12abc" gives 12.
        number = number * 10 + (text[i] - '0');
        if (number >= limit) {
            number = limit;
            break;
        }
    }
    return true;
}

// On false, missing tells an absent file from one that could not be opened or read; Load accepts
// the first and refuses the second.
bool ReadWholeFile(const std::filesystem::path& path, std::string& content, bool& missing) {
    content.clear();
    missing = false;
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        content.append(buffer, size_t(got));
    }
    ::close(fd);
    return ok;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(size_t(put));
    }
    return true;
}

// Creates a new file beside target, exclusively and with the mode the umask
// allows; -1 on failure.
int CreateSibling(const std::filesystem::path& target, std::filesystem::path& sibling) {
    // The process id keeps the names of different processes apart, and the atomic counter those of
    // threads within one.
    static std::atomic<unsigned> counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        sibling = target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                                          std::to_string(counter++) + ".tmp");
        const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another attempt; any other error is returned at once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

// Writes the bytes to a new file and renames it over the target, so a failure on the way leaves
// the old content in place. The new file is made in the target's own directory because rename does
// not work across file systems.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::path target = path;
    // Renaming onto a symbolic link would replace the link itself, so the file it leads to becomes
    // the target.
    if (std::filesystem::is_symlink(path, ec)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec) target = std::move(resolved);
    }
    // A bare name such as "a.ini" has an empty parent path, which create_directories could not
    // use.
    if (target.parent_path().empty()) target = std::filesystem::path(".") / target;
    std::filesystem::create_directories(target.parent_path(), ec);

    std::filesystem::path sibling;
    const int fd = CreateSibling(target, sibling);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    struct stat old {};
    // An existing target passes its permission bits on to the new file; without one, the mode from
    // CreateSibling stays.
    if (ok && ::stat(target.c_str(), &old) == 0) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // The data is flushed before the rename, so that after a crash the name does not lead to
    // content that never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // The close stands first in the condition so that it also runs after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(sibling.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(sibling.c_str());
    return ok;
}

TProfile::TProfile(std::filesystem::path path) : path_(std::move(path)) {}

bool TProfile::Load() {
    lines_.clear();
    crlf_ = false;
    std::string content;
    bool missing = false;
    // A missing file counts as an empty profile, which a later Save then creates.
    if (!ReadWholeFile(path_, content, missing)) return missing;

    bool inSection = false;
    std::string section;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine) end = content.size();
        // Carriage returns before a line end are line-end bytes, however many.
        size_t length = end - start;
        // The end of the first line decides the line ends that Save writes for the whole file.
        if (lines_.empty() && !lastLine && length > 0 && content[end - 1] == '\r') crlf_ = true;
        while (length > 0 && content[start + length - 1] == '\r') --length;
        TLine line;
        line.text = content.substr(start, length);
        start = lastLine ? content.size() : end + 1;

        std::string_view body = line.text;
        // The mark is skipped for parsing only, so that a header on the first line is recognised;
        // it stays in line.text and is written back.
        if (lines_.empty() && body.starts_with(kUtf8Mark)) body.remove_prefix(kUtf8Mark.size());
        body = Trim(body);
        if (body.starts_with('[')) {
            // "[ Main ] x" names the section "Main"; without a closing bracket the rest of the
            // line is the name.
            const size_t close = body.find(']');
            section = Trim(body.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            inSection = true;
            line.kind = TLineKind::Header;
            line.section = section;
        } else if (inSection && !body.starts_with(';')) {
            // The first equals sign divides the line: "a = b=c" has the key "a" and the value
            // "b=c". Lines without one, or with nothing before it, are kept as text only.
            const size_t equals = body.find('=');
            if (equals != std::string_view::npos) {
                const std::string_view key = Trim(body.substr(0, equals));
                if (!key.empty()) {
                    line.kind = TLineKind::Entry;
                    line.section = section;
                    line.key = key;
                    line.value = Trim(body.substr(equals + 1));
                }
            }
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

bool TProfile::Save() const {
    const std::string_view lineEnd = crlf_ ? "\r\n" : "\n";
    std::string content;
    for (const TLine& line : lines_) {
        content += line.text;
        // A last line that had no line end in the file gets one here.
        content += lineEnd;
    }
    return ReplaceFile(path_, content);
}

// Returns lines_.size() when there is no such entry; the callers test for that before using the
// index.
size_t TProfile::Find(const std::string& section, const std::string& key) const {
    size_t i = 0;
    while (i < lines_.size() && !(lines_[i].kind == TLineKind::Entry && SameName(lines_[i].key, key) &&
                                  SameName(lines_[i].section, section)))
        ++i;
    return i;
}

bool TProfile::Has(const std::string& section, const std::string& key) const {
    return Find(section, key) < lines_.size();
}

std::string TProfile::GetString(const std::string& section, const std::string& key, const std::string& fallback) const {
    const size_t i = Find(section, key);
    return i < lines_.size() ? lines_[i].value : fallback;
}

int TProfile::GetInt(const std::string& section, const std::string& key, int fallback) const {
    const size_t i = Find(section, key);
    int64_t number = 0;
    // A value with a sign, such as "-5", does not begin with a digit and gives the fallback;
    // GetSignedInt reads it.
    if (i == lines_.size() || !LeadingNumber(lines_[i].value, INT_MAX, number)) return fallback;
    return int(number);
}

int TProfile::GetSignedInt(const std::string& section, const std::string& key, int fallback) const {
    const size_t i = Find(section, key);
    if (i == lines_.size()) return fallback;
    std::string_view text = lines_[i].value;
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    int64_t number = 0;
    // The magnitude of INT_MIN is one more than INT_MAX, so the limit depends on the sign, and the
    // negation is done in 64 bits.
    if (!LeadingNumber(text, negative ? -int64_t(INT_MIN) : INT_MAX, number)) return fallback;
    return int(negative ? -number : number);
}

void TProfile::SetString(const std::string& section, const std::string& key, const std::string& value) {
    // Cut at the first line break, as the remainder would be read as a separate line by the next
    // Load.
    const std::string written = value.substr(0, value.find_first_of("\r\n"));
    const std::string stored(Trim(written));

    if (const size_t i = Find(section, key); i < lines_.size()) {
        TLine& line = lines_[i];
        if (line.value == stored) return;
        // The key's spelling and the blanks around the equals sign are kept: "Rate = 8" set to
        // "16" becomes "Rate = 16". If nothing follows the sign, the value is appended to the
        // line.
        const size_t valueStart = line.text.find_first_not_of(" \t", line.text.find('=') + 1);
        line.text = line.text.substr(0, valueStart == std::string::npos ? line.text.size() : valueStart) + written;
        line.value = stored;
        return;
    }

    TLine entry;
    entry.kind = TLineKind::Entry;
    entry.section = section;
    entry.key = key;
    entry.value = stored;
    entry.text = key + "=" + written;

    size_t header = 0;
    while (header < lines_.size() &&
           !(lines_[header].kind == TLineKind::Header && SameName(lines_[header].section, section)))
        ++header;
    if (header == lines_.size()) {
        // A blank line sets the new section off, unless the file is empty or already ends with
        // one.
        if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(TLine{});
        TLine heading;
        heading.kind = TLineKind::Header;
        heading.section = section;
        heading.text = "[" + section + "]";
        lines_.push_back(std::move(heading));
        lines_.push_back(std::move(entry));
        return;
    }
    entry.section = lines_[header].section;
    size_t position = header + 1;
    // The entry goes after the section's last entry, or right below the header if it has none, so
    // that blank lines and comments closing the section stay beneath it.
    for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != TLineKind::Header; ++i)
        if (lines_[i].kind == TLineKind::Entry) position = i + 1;
    lines_.insert(lines_.begin() + std::ptrdiff_t(position), std::move(entry));
}

void TProfile::SetInt(const std::string& section, const std::string& key, int value) {
    SetString(section, key, std::to_string(value));
}

std::vector<std::string> TProfile::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    for (const TLine& line : lines_) {
        if (line.kind != TLineKind::Entry || !SameName(line.section, section)) continue;
        bool seen = false;
        // A repeated key is listed once, in the spelling and place of its first entry, the one
        // Find returns.
        for (const std::string& key : keys) seen = seen || SameName(key, line.key);
        if (!seen) keys.push_back(line.key);
    }
    return keys;
}

int ReadProfileInt(const std::filesystem::path& path, const std::string& section, const std::string& key,
                   int fallback) {
    TProfile profile(path);
    // The result can be ignored: a failed Load leaves no lines, so the fallback is returned.
    profile.Load();
    return profile.GetInt(section, key, fallback);
}

std::string ReadProfileString(const std::filesystem::path& path, const std::string& section,
                              const std::string& key, const std::string& fallback) {
    TProfile profile(path);
    profile.Load();
    return profile.GetString(section, key, fallback);
}

bool WriteProfileString(const std::filesystem::path& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    TProfile profile(path);
    // Saving after a failed load would replace the whole file with this single entry.
    if (!profile.Load()) return false;
    profile.SetString(section, key, value);
    return profile.Save();
}
