#pragma once
#include <string>
#include <vector>

#include "effect_host/link/plugin_info.h"

// The plug-ins of the search paths with one or two audio inputs and as many
// outputs, the others left out. LV2 plug-ins are read from their bundles'
// descriptions (nothing of theirs is loaded); each LADSPA library is loaded
// in a child process of its own, so one that crashes or hangs while loading
// only loses its own plug-ins.
// only: the one id to look for (the first LADSPA library that has the label
// ends the search); empty for all.
std::vector<TPluginInfo> ScanLv2Plugins(const std::string& only = "");
std::vector<TPluginInfo> ScanLadspaPlugins(const std::string& only = "");
