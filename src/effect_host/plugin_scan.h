#pragma once
#include <string>
#include <vector>

#include "effect_host/link/plugin_info.h"

// The plug-ins of the search paths with one or two audio inputs and as many
// outputs, the others left out. LV2 plug-ins are read from their bundles'
// descriptions; each LADSPA library, and each LV2 library for a trial
// instance of its plug-ins, is loaded in a child process of its own, so one
// that crashes or hangs while loading only loses its own plug-ins. A plug-in
// whose library cannot be loaded, or that gives no instance, is listed with
// the reason.
// only: the one id to look for (the first LADSPA library that has the label
// ends the search); empty for all.
// The sampling rate of the scan's trial instances.
constexpr unsigned long kTrialRate = 44100;

std::vector<TPluginInfo> ScanLv2Plugins(const std::string& only = "");
std::vector<TPluginInfo> ScanLadspaPlugins(const std::string& only = "");
