// The plug-in cache file as the catalog reads it, made for the fingerprint
// kFuzzFingerprint: a cache it accepts, written again, reads back to the
// same list; a cache for another fingerprint is never accepted.
#include <cstdlib>

#include "effects/plugin_catalog.h"
#include "fuzz_support.h"
#include "plugin_list_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = WriteFuzzInput(data, size, kPluginCacheName);
    std::vector<TPluginInfo> plugins, other;
    if (!ReadPluginCache(path, kFuzzFingerprint, plugins)) return 0;
    if (ReadPluginCache(path, "0123456789abcdee", other)) std::abort();
    CheckPluginListRoundTrip(plugins);

    std::vector<TPluginInfo> again;
    if (!WritePluginCache(path, kFuzzFingerprint, WritePluginList(plugins)) ||
        !ReadPluginCache(path, kFuzzFingerprint, again) || WritePluginList(again) != WritePluginList(plugins))
        std::abort();
    return 0;
}
