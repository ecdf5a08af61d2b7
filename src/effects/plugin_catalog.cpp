#include "plugin_catalog.h"

#include <signal.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/file_checks.h"
#include "core/profile.h"
#include "effect_host.h"
#include "effect_host/link/plugin_paths.h"

namespace fs = std::filesystem;

namespace {

const char kFingerprintKey[] = "fingerprint\t";

void Describe(const fs::path& path, int depth, std::string& text) {
    struct stat st;
    // A path that cannot be looked up adds nothing, so its later appearance changes the
    // fingerprint.
    if (::stat(path.c_str(), &st) != 0) return;
    text += path.string() + ' ' + std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
            std::to_string(st.st_mtim.tv_nsec) + '\n';
    if (!S_ISDIR(st.st_mode) || depth == 0) return;
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    // Directory iteration has no fixed order; unsorted, unchanged directories could give another
    // hash.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) Describe(entry, depth - 1, text);
}

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The cache file's text; empty when it is no regular file (a FIFO is not
// waited on) or is larger than any list.
std::string ReadCache(const fs::path& file) {
    constexpr off_t kLargest = 64 << 20;
    const int fd = OpenRegularFile(file);
    if (fd < 0) return {};
    std::string text;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size <= kLargest) {
        text.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        text.resize(done);
    }
    ::close(fd);
    return text;
}

}  // namespace

bool ReadPluginCache(const fs::path& file, const std::string& fingerprint, std::vector<TPluginInfo>& out) {
    const std::string cached = ReadCache(file);
    const std::string expected = kFingerprintKey + fingerprint + '\n';
    return cached.compare(0, expected.size(), expected) == 0 && ReadPluginList(cached.substr(expected.size()), out);
}

bool WritePluginCache(const fs::path& file, const std::string& fingerprint, const std::string& list) {
    return ReplaceFile(file, kFingerprintKey + fingerprint + '\n' + list);
}

std::string PluginDirectoriesFingerprint() {
    std::string text;
    Describe(EffectHostProgram(), 0, text);
    // Depth 2 reaches from a search directory through its bundles to the files in each.
    for (const fs::path& dir : Lv2SearchPath()) Describe(dir, 2, text);
    text += "ladspa\n";
    for (const fs::path& dir : LadspaSearchPath()) Describe(dir, 1, text);
    // FNV-1a, 64 bits.
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return Hex(hash);
}

TPluginCatalog::TPluginCatalog(fs::path cacheFile) : cacheFile_(std::move(cacheFile)) {}

TPluginCatalog::~TPluginCatalog() {
    const pid_t scan = scan_;
    // Ending the scan keeps the join short. The test matters because kill with 0 or -1 would
    // signal whole groups of processes.
    if (scan > 0) ::kill(scan, SIGKILL);
    if (thread_.joinable()) thread_.join();
}

bool TPluginCatalog::Refresh(std::string& error) {
    if (thread_.joinable()) thread_.join();
    return RefreshNow(error);
}

void TPluginCatalog::RefreshInBackground() {
    if (running_) return;
    // A thread that has ended stays joinable until joined, and assigning over a joinable
    // std::thread terminates the program.
    if (thread_.joinable()) thread_.join();
    running_ = true;
    thread_ = std::thread([this] {
        std::string error;
        RefreshNow(error);
        running_ = false;
    });
}

bool TPluginCatalog::Stale() const {
    // Computed before locking because it reads directories. Until a refresh succeeds fingerprint_
    // is empty, so the list counts as stale.
    const std::string now = PluginDirectoriesFingerprint();
    const std::lock_guard<std::mutex> lock(mutex_);
    return now != fingerprint_;
}

bool TPluginCatalog::RefreshNow(std::string& error) {
    const std::string fingerprint = PluginDirectoriesFingerprint();
    std::vector<TPluginInfo> plugins;
    if (!ReadPluginCache(cacheFile_, fingerprint, plugins)) {
        std::string text;
        if (!RunPluginScan(text, error, &scan_) || !ReadPluginList(text, plugins)) {
            if (error.empty()) error = "the plug-in scan gave no list";
            const std::lock_guard<std::mutex> lock(mutex_);
            plugins_.clear();
            fingerprint_.clear();
            error_ = error;
            return false;
        }
        // A cache that cannot be written only costs a scan at the next start.
        WritePluginCache(cacheFile_, fingerprint, text);
    }
    std::sort(plugins.begin(), plugins.end(), [](const TPluginInfo& a, const TPluginInfo& b) {
        return a.name != b.name ? a.name < b.name : a.id < b.id;
    });
    const std::lock_guard<std::mutex> lock(mutex_);
    plugins_ = std::move(plugins);
    fingerprint_ = fingerprint;
    error_.clear();
    return true;
}

std::vector<TPluginInfo> TPluginCatalog::Plugins() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return plugins_;
}

std::optional<TPluginInfo> TPluginCatalog::Find(const std::string& id) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const TPluginInfo& info : plugins_)
        if (info.id == id) return info;
    return std::nullopt;
}

std::string TPluginCatalog::Error() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}
