#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "effect_host/link/plugin_info.h"

// What the plug-in list shows for a search: a plug-in matches when every
// word of the search (blank-separated, any case) is found in its name,
// maker, category, id or kind ("LV2", "LADSPA").
bool MatchesSearch(const TPluginInfo& plugin, const std::string& search);

// The maker as the list shows it: without an e-mail address in angle brackets.
std::string MakerName(const std::string& maker);

// The positions in plugins of the recently used ids that are installed, most
// recent first.
std::vector<size_t> RecentIndexes(const std::vector<TPluginInfo>& plugins, const std::vector<std::string>& recent);
