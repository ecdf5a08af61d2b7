#include "plugin_list_check.h"

#include <cstdlib>
#include <string>

void CheckPluginListRoundTrip(const std::vector<TPluginInfo>& plugins) {
    const std::string text = WritePluginList(plugins);
    std::vector<TPluginInfo> again;
    if (!ReadPluginList(text, again) || again.size() != plugins.size() || WritePluginList(again) != text)
        std::abort();
}
