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
    if (!args.Parse(argv, {"rate"}, {}, error)) return UsageError(error);
    if (!args.Positional().empty()) return UsageError("plugins takes no arguments");
    uint32_t rate = 0;
    if (args.Has("rate") && (!args.GetUnsigned("rate", rate, error) || rate == 0))
        return UsageError(error.empty() ? "--rate must be above 0" : error);
    // The program's own cache, beside tamso.ini.
    TPluginCatalog catalog(SettingsPath().parent_path() / kPluginCacheName);
    if (!catalog.Refresh(error)) {
        std::fprintf(stderr, "tamsora-cli: %s\n", error.c_str());
        return kExitError;
    }
    // Names and texts come from the plug-ins: nothing in them may steer the terminal.
    const auto text = [](const std::string& s) { return EscapeControlCharacters(s); };
    for (const TPluginInfo& p : catalog.Plugins()) {
        std::printf("%s\t%s\t%s\t%s\t%s", text(p.id).c_str(), text(p.name).c_str(), PluginKindName(p.kind),
                    text(p.maker).c_str(), text(p.category).c_str());
        if (!p.Available()) std::printf("\tunavailable: %s", text(p.unavailable).c_str());
        std::printf("\n");
        for (const TPluginPort& port : p.controls)
            std::printf("  %s: %s\n", text(port.key).c_str(), text(DescribeControl(port, rate)).c_str());
    }
    return kExitOk;
}

const TCliRegistrar registrar({"plugins",
                               "  plugins [--rate R]\n"
                               "      lists the LV2 and LADSPA plug-ins with one or two audio channels, one line\n"
                               "      each: id (LV2 URI or LADSPA label), name, LV2 or LADSPA, maker, category\n"
                               "      and why it cannot run, if it cannot (tab-separated); below it, indented,\n"
                               "      each control as PORT: range, default and kind (PORT as apply --set takes it).\n"
                               "      Bounds that follow the sampling rate are given at R Hz, or as \"× the\n"
                               "      sampling rate\" without --rate; apply --set takes the value itself (Hz)",
                               RunPlugins});

}  // namespace
