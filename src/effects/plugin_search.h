#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "effect_host/link/plugin_info.h"

// What the plug-in list shows for a search: a plug-in matches when every
// word of the search (blank-separated, any case) is found in its name or
// its category.
bool MatchesSearch(const TPluginInfo& plugin, const std::string& search);

// The plug-ins the list shows, in their order: a plug-in installed both as
// LV2 and as LADSPA (the same name, any case, and the same audio ports)
// once, as LV2, unless only the LADSPA one can run here.
std::vector<TPluginInfo> ListedPlugins(const std::vector<TPluginInfo>& plugins);

// The maker as the list shows it: without an e-mail address in angle brackets.
std::string MakerName(const std::string& maker);

// The positions in plugins of the recently used ids that are installed, most
// recent first.
std::vector<size_t> RecentIndexes(const std::vector<TPluginInfo>& plugins, const std::vector<std::string>& recent);
