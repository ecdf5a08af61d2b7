#pragma once
#include <string>
#include <vector>

#include "effect_host/link/plugin_info.h"
#include "plugin_choice.h"

class TProfile;

// What the program keeps of the plug-ins in tamso.ini, section "Plug-ins":
// "Recent", the ids of the plug-ins last used, most recent first, divided by
// blanks (neither URIs nor LADSPA labels hold any); and, under each
// plug-in's id, its control values of the last use, in port order, divided
// by commas; "StartSeconds" and "BlockSeconds", the limits a plug-in's host
// gets (TPluginLimits), set by hand.

constexpr size_t kRecentPlugins = 8;

std::vector<std::string> RecentPlugins(const TProfile& profile);
void NoteRecentPlugin(TProfile& profile, const std::string& id);

// The kept values, fitted to the controls at this rate; false (values
// untouched) when there are none or they no longer match the plug-in's ports.
bool KeptPluginValues(const TProfile& profile, const TPluginInfo& plugin, double rate, std::vector<float>& values);
void KeepPluginValues(TProfile& profile, const TPluginInfo& plugin, const std::vector<float>& values);

// The limits as kept, each a number of seconds above 0; the defaults for
// missing or other values.
TPluginLimits KeptPluginLimits(const TProfile& profile);
