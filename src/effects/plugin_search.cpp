#include "plugin_search.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool MatchesSearch(const TPluginInfo& plugin, const std::string& search) {
    const std::string haystack = Lower(plugin.name + '\n' + plugin.category);
    const std::string words = Lower(search);
    for (size_t start = 0; start < words.size();) {
        const size_t end = std::min(words.find(' ', start), words.size());
        if (end > start && haystack.find(words.substr(start, end - start)) == std::string::npos) return false;
        start = end + 1;
    }
    return true;
}

namespace {

bool Twins(const TPluginInfo& a, const TPluginInfo& b) {
    return a.kind != b.kind && a.audioPorts == b.audioPorts && Lower(a.name) == Lower(b.name);
}

// Of two twins, the one the list keeps.
bool Preferred(const TPluginInfo& candidate, const TPluginInfo& twin) {
    if (candidate.Available() != twin.Available()) return candidate.Available();
    return candidate.kind == TPluginKind::Lv2;
}

}  // namespace

std::vector<TPluginInfo> ListedPlugins(const std::vector<TPluginInfo>& plugins) {
    std::vector<TPluginInfo> listed;
    for (const TPluginInfo& p : plugins) {
        const bool beaten = std::any_of(plugins.begin(), plugins.end(),
                                        [&](const TPluginInfo& other) { return Twins(p, other) && Preferred(other, p); });
        if (!beaten) listed.push_back(p);
    }
    return listed;
}

std::string MakerName(const std::string& maker) {
    const size_t open = maker.find('<');
    if (open == std::string::npos || maker.find('>', open) == std::string::npos) return maker;
    std::string name = maker.substr(0, open);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // A maker that is nothing but an address is shown whole rather than as a blank.
    return name.empty() ? maker : name;
}

std::vector<size_t> RecentIndexes(const std::vector<TPluginInfo>& plugins, const std::vector<std::string>& recent) {
    std::vector<size_t> indexes;
    for (const std::string& id : recent)
        for (size_t i = 0; i < plugins.size(); ++i)
            if (plugins[i].id == id) {
                indexes.push_back(i);
                break;
            }
    return indexes;
}
