#include "temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <regex>
#include <set>

#include "data_store.h"
#include "services.h"

std::filesystem::path PrivateTempDir(const std::string& temporaryDirSetting, TMessages& messages) {
    std::filesystem::path base = temporaryDirSetting;
    if (base.empty()) {
        const char* tmpdir = std::getenv("TMPDIR");
        base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    }
    const std::filesystem::path dir = base / ("tamsora-" + std::to_string(::getuid()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        messages.ErrorBox("Cannot create the temporary directory ", dir.string());
        return {};
    }
    // Never use a directory that someone else could have prepared for us.
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        messages.ErrorBox("The temporary directory is not private to this user: ", dir.string());
        return {};
    }
    return dir;
}

namespace {

// The take number a file in the temporary directory belongs to: DATA<n>.TMP,
// state<n>.txt and state<n>.txt.new, peaks<n>-<k>.tmp, undo<n>-<k>.tmp.
std::optional<long> TakeNumberOfFile(const std::string& name) {
    static const std::regex pattern("DATA([0-9]+)\\.TMP|state([0-9]+)\\.txt(\\.new)?|(peaks|undo)([0-9]+)-[0-9]+\\.tmp");
    std::smatch match;
    if (!std::regex_match(name, match, pattern)) return std::nullopt;
    for (const int group : {1, 2, 5})
        if (match[group].matched) return std::strtol(match[group].str().c_str(), nullptr, 10);
    return std::nullopt;
}

std::set<long> NumbersWithFiles(const std::filesystem::path& dir) {
    std::set<long> numbers;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (const std::optional<long> number = TakeNumberOfFile(entry.path().filename().string())) numbers.insert(*number);
    return numbers;
}

int CreateExclusive(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
}

}  // namespace

int16_t TTakeNumbers::Claim(const std::filesystem::path& dir) {
    const std::set<long> taken = dir.empty() ? std::set<long>{} : NumbersWithFiles(dir);
    while (last_ < INT16_MAX) {
        ++last_;
        if (dir.empty()) return last_;
        if (taken.count(last_)) continue;
        const std::filesystem::path path = TDataStore::TemporaryPath(dir, last_);
        const int fd = CreateExclusive(path);
        if (fd >= 0) {
            ::close(fd);
            return last_;
        }
        // EEXIST: another process's take (or a crashed one's, kept for recovery).
        if (errno != EEXIST) {
            messages_.ErrorBox("Cannot write to ", path.string());
            return 0;
        }
    }
    messages_.ErrorBox("Every take number is in use in ", dir.string());
    return 0;
}

TTakeNumberHold::~TTakeNumberHold() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void TTakeNumberHold::Keep(const std::filesystem::path& path) {
    if (::truncate(path.c_str(), 0) != 0) return;
    path_ = path;
    removal_.Set(path_);
}

void TTakeNumberHold::Remake(const std::filesystem::path& path) {
    const int fd = CreateExclusive(path);
    if (fd < 0) return;
    ::close(fd);
    path_ = path;
    removal_.Set(path_);
}

void TTakeNumberHold::Release() {
    path_.clear();
    removal_.Clear();
}
