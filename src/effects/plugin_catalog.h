#pragma once
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "effect_host/link/plugin_info.h"

// The plug-ins installed on this machine, as the effect host's scan found
// them. The list is kept in a cache file with a fingerprint of the plug-in
// directories, and scanned anew only when those changed, so that a start
// with the same plug-ins costs a few file lookups.
class TPluginCatalog {
public:
    explicit TPluginCatalog(std::filesystem::path cacheFile);
    // Waits for a background refresh; a scan still running is ended.
    ~TPluginCatalog();
    TPluginCatalog(const TPluginCatalog&) = delete;
    TPluginCatalog& operator=(const TPluginCatalog&) = delete;

    // Brings the list up to date now: from the cache when the directories are
    // as it noted them, else by a scan, which then replaces the cache. False,
    // with why in error, when no list could be had (the list stays empty).
    bool Refresh(std::string& error);
    // The same in a thread of its own; Ready() says when it has ended. A
    // refresh already running is left to finish.
    void RefreshInBackground();
    bool Ready() const { return !running_; }
    // True when the plug-in directories changed since the list was made.
    bool Stale() const;

    // Empty until a refresh has ended.
    std::vector<TPluginInfo> Plugins() const;
    std::optional<TPluginInfo> Find(const std::string& id) const;
    // Why the last refresh failed; empty when it did not.
    std::string Error() const;

private:
    bool RefreshNow(std::string& error);

    const std::filesystem::path cacheFile_;
    mutable std::mutex mutex_;
    std::vector<TPluginInfo> plugins_;
    std::string fingerprint_;
    std::string error_;
    std::atomic<bool> running_{false};
    std::atomic<pid_t> scan_{-1};
    std::thread thread_;
};

// A hash of the names, sizes and times of the LV2 and LADSPA directories,
// what lies in them and, in LV2 bundles, the files of each bundle; and of the
// effect host program that scans them.
std::string PluginDirectoriesFingerprint();

// The cache file: a line with the fingerprint the list was made for, then
// the list as WritePluginList writes it. Reading gives false when the file
// is missing, no regular file, made for another fingerprint or no list.
bool ReadPluginCache(const std::filesystem::path& file, const std::string& fingerprint,
                     std::vector<TPluginInfo>& out);
bool WritePluginCache(const std::filesystem::path& file, const std::string& fingerprint, const std::string& list);

// The cache's name: the program keeps it beside tamso.ini.
constexpr char kPluginCacheName[] = "plugins.cache";
