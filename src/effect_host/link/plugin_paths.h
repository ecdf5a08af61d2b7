#pragma once
#include <filesystem>
#include <vector>

// Where plug-ins are looked for: the directories of LV2_PATH and LADSPA_PATH
// (colon-separated, a leading "~/" meaning the home directory), or without
// them the usual places of a Linux system, the user's own first.
std::vector<std::filesystem::path> Lv2SearchPath();
std::vector<std::filesystem::path> LadspaSearchPath();
