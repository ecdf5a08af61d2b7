#pragma once
#include <vector>

#include "effect_host/link/plugin_info.h"

// A plug-in and the values chosen for its controls, in port order.
struct TPluginChoice {
    TPluginInfo plugin;
    std::vector<float> values;
};
