// tamsora-cli plugins: the LV2 and LADSPA plug-ins Tamsora can apply.
#include <cstdio>

#include "cli_support.h"
#include "effects/plugin_catalog.h"
#include "effects/plugin_controls.h"
#include "view/settings.h"

namespace {

int RunPlugins(TAppContext& services, const std::vector<std::string>& argv) {
    std::string error;
    TCliArgs args;
    if (!args.Parse(argv, {}, {}, error)) return UsageError(error);
    if (!args.Positional().empty()) return UsageError("plugins takes no arguments");
    // The program's own cache, beside tamso.ini.
    TPluginCatalog catalog(SettingsPath().parent_path() / kPluginCacheName);
    if (!catalog.Refresh(error)) {
        std::fprintf(stderr, "tamsora-cli: %s\n", error.c_str());
        return kExitError;
    }
    for (const TPluginInfo& p : catalog.Plugins()) {
        std::printf("%s\t%s\t%s\t%s\t%s", p.id.c_str(), p.name.c_str(), PluginKindName(p.kind), p.maker.c_str(),
                    p.category.c_str());
        if (!p.Available()) std::printf("\tunavailable: %s", p.unavailable.c_str());
        std::printf("\n");
        for (const TPluginPort& port : p.controls)
            std::printf("  %s: %s\n", port.key.c_str(), DescribeControl(port).c_str());
    }
    return kExitOk;
}

const TCliRegistrar registrar({"plugins",
                               "  plugins\n"
                               "      lists the LV2 and LADSPA plug-ins with one or two audio channels, one line\n"
                               "      each: id (LV2 URI or LADSPA label), name, LV2 or LADSPA, maker, category\n"
                               "      and why it cannot run, if it cannot (tab-separated); below it, indented,\n"
                               "      each control as PORT: range, default and kind (PORT as apply --set takes it)",
                               RunPlugins});

}  // namespace
