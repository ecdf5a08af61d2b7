#pragma once
#include <vector>

#include "effects/plugins/plugin_info.h"

// The plug-ins of the search paths with one or two audio inputs and as many
// outputs, the others left out. LV2 plug-ins are read from their bundles'
// descriptions (nothing of theirs is loaded); each LADSPA library is loaded
// in a child process of its own, so one that crashes or hangs while loading
// only loses its own plug-ins.
std::vector<TPluginInfo> ScanLv2Plugins();
std::vector<TPluginInfo> ScanLadspaPlugins();
