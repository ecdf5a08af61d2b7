#pragma once
#include <string>
#include <vector>

#include "effects/plugins/plugin_effect.h"

// The plug-in of --id with its defaults and the --set values (PORT=VALUE),
// at the take's sampling rate. False, with why in error, for an id no
// installed plug-in has or a --set that does not fit; fatal is then true
// when the plug-ins could not be listed at all (not the user's mistake).
bool ChoosePlugin(const std::string& id, const std::vector<std::string>& sets, double rate, TPluginChoice& out,
                  std::string& error, bool& fatal);
