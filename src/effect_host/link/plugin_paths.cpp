#include "effect_host/link/plugin_paths.h"

#include <cstdlib>
#include <string>

namespace {

std::filesystem::path Expand(const std::string& entry) {
    if (entry.rfind("~/", 0) != 0) return entry;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / entry.substr(2);
}

std::vector<std::filesystem::path> SearchPath(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    const std::string list = value && *value ? value : fallback;
    std::vector<std::filesystem::path> dirs;
    size_t start = 0;
    for (;;) {
        const size_t colon = list.find(':', start);
        const std::string entry = list.substr(start, colon - start);
        if (!entry.empty()) dirs.push_back(Expand(entry));
        if (colon == std::string::npos) return dirs;
        start = colon + 1;
    }
}

}  // namespace

std::vector<std::filesystem::path> Lv2SearchPath() {
    return SearchPath("LV2_PATH", "~/.lv2:/usr/local/lib/lv2:/usr/lib/" TAMSORA_MULTIARCH "/lv2:/usr/lib/lv2");
}

std::vector<std::filesystem::path> LadspaSearchPath() {
    return SearchPath("LADSPA_PATH",
                      "~/.ladspa:/usr/local/lib/ladspa:/usr/lib/" TAMSORA_MULTIARCH "/ladspa:/usr/lib/ladspa");
}
