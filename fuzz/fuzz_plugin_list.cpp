// The reader of the effect host's scan output (a plug-in list as text):
// a list it accepts is written and read back to the same list.
#include <string>

#include "fuzz_support.h"
#include "plugin_list_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<TPluginInfo> plugins;
    if (ReadPluginList(std::string(reinterpret_cast<const char*>(data), size), plugins))
        CheckPluginListRoundTrip(plugins);
    return 0;
}
