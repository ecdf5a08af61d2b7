#pragma once
#include <vector>

#include "effect_host/link/plugin_info.h"

// How long a plug-in in the effect host may go without answering before it
// counts as hung and its host is ended, in seconds.
struct TPluginLimits {
    double startSeconds = 30;  // loading it and starting its instances
    double blockSeconds = 10;  // each run of one block
};

// A plug-in and the values chosen for its controls, in port order.
struct TPluginChoice {
    TPluginInfo plugin;
    std::vector<float> values;
    TPluginLimits limits;
};
