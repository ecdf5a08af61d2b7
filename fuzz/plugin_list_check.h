#pragma once
#include <vector>

#include "effect_host/link/plugin_info.h"

// Aborts unless the list, written as text, reads back to a list that writes
// the same text.
void CheckPluginListRoundTrip(const std::vector<TPluginInfo>& plugins);
