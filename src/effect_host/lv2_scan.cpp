#include <dlfcn.h>
#include <lilv/lilv.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "effect_host/link/host_messages.h"
#include "effect_host/link/plugin_paths.h"
#include "lv2_host_features.h"
#include "lv2_nodes.h"
#include "plugin_scan.h"
#include "scan_apart.h"

namespace {

// The last part of a URI: "http://lv2plug.in/ns/ext/urid#map" gives "map",
// "urn:example:thing" "thing".
std::string ShortName(const std::string& uri) {
    const size_t cut = uri.find_last_of("#/:");
    return cut == std::string::npos || cut + 1 == uri.size() ? uri : uri.substr(cut + 1);
}

std::string Category(const LilvPlugin* plugin) {
    std::string label = NodeText(lilv_plugin_class_get_label(lilv_plugin_get_class(plugin)));
    const std::string suffix = " Plugin";
    if (label.size() > suffix.size() && label.compare(label.size() - suffix.size(), suffix.size(), suffix) == 0)
        label.resize(label.size() - suffix.size());
    return label == "Plugin" ? "" : label;
}

// Why the plug-in cannot run here: features or options it requires that the
// host does not give, or a port it cannot connect; "" when it can run.
std::string Unavailable(const TLv2Nodes& n, const LilvPlugin* plugin) {
    std::vector<std::string> missing;
    if (LilvNodes* required = lilv_plugin_get_required_features(plugin)) {
        LILV_FOREACH(nodes, i, required) {
            const std::string uri = NodeText(lilv_nodes_get(required, i));
            if (!SupportedLv2Feature(uri)) missing.push_back(ShortName(uri));
        }
        lilv_nodes_free(required);
    }
    if (LilvNodes* options = lilv_plugin_get_value(plugin, n.requiredOption)) {
        LILV_FOREACH(nodes, i, options) {
            const std::string uri = NodeText(lilv_nodes_get(options, i));
            if (!SupportedLv2Option(uri)) missing.push_back("the option " + ShortName(uri));
        }
        lilv_nodes_free(options);
    }
    if (!missing.empty()) {
        std::string text = "needs " + missing[0];
        for (size_t k = 1; k < missing.size(); ++k) text += ", " + missing[k];
        return text;
    }
    for (uint32_t p = 0; p < lilv_plugin_get_num_ports(plugin); ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        if (ClassifyPort(n, plugin, port) == TLv2PortKind::Unknown)
            return "has a port Tamsora cannot connect (" + NodeText(lilv_port_get_symbol(plugin, port)) + ")";
    }
    char* path = lilv_file_uri_parse(NodeText(lilv_plugin_get_library_uri(plugin)).c_str(), nullptr);
    std::error_code ec;
    const bool present = path && std::filesystem::exists(path, ec);
    lilv_free(path);
    return present ? "" : "its library is missing";
}

float Value(const LilvNode* node, uint32_t& flags, TPortFlag flag) {
    if (!node || !(lilv_node_is_float(node) || lilv_node_is_int(node))) return 0;
    const float value = lilv_node_as_float(node);
    if (!std::isfinite(value)) return 0;
    flags |= flag;
    return value;
}

TPluginPort ControlPort(LilvWorld* world, const TLv2Nodes& n, const LilvPlugin* plugin, const LilvPort* port) {
    TPluginPort control;
    control.index = lilv_port_get_index(plugin, port);
    control.key = NodeText(lilv_port_get_symbol(plugin, port));
    LilvNode* name = lilv_port_get_name(plugin, port);
    control.name = name ? NodeText(name) : control.key;
    lilv_node_free(name);
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    control.minimum = Value(min, control.flags, kPortHasMinimum);
    control.maximum = Value(max, control.flags, kPortHasMaximum);
    control.defaultValue = Value(def, control.flags, kPortHasDefault);
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    const std::pair<LilvNode*, TPortFlag> properties[] = {{n.toggled, kPortToggled},
                                                          {n.integer, kPortInteger},
                                                          {n.enumeration, kPortEnumeration},
                                                          {n.logarithmic, kPortLogarithmic},
                                                          {n.sampleRate, kPortSampleRate}};
    for (const auto& [property, flag] : properties)
        if (lilv_port_has_property(plugin, port, property)) control.flags |= flag;
    // Only the bounds of a sampling-rate port are fractions of the rate; a
    // default beyond them is a value of its own (440 for 440 Hz).
    if (control.Has(kPortSampleRate) && control.Has(kPortHasDefault) &&
        ((control.Has(kPortHasMinimum) && control.defaultValue < control.minimum) ||
         (control.Has(kPortHasMaximum) && control.defaultValue > control.maximum)))
        control.flags |= kPortAbsoluteDefault;
    if (LilvNodes* units = lilv_port_get_value(plugin, port, n.unit)) {
        if (const LilvNode* unit = lilv_nodes_get_first(units)) {
            LilvNode* symbol = lilv_world_get(world, unit, n.unitSymbol, nullptr);
            control.unit = NodeText(symbol);
            lilv_node_free(symbol);
        }
        lilv_nodes_free(units);
    }
    if (LilvScalePoints* points = lilv_port_get_scale_points(plugin, port)) {
        LILV_FOREACH(scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            const LilvNode* value = lilv_scale_point_get_value(point);
            if (!value || !(lilv_node_is_float(value) || lilv_node_is_int(value))) continue;
            control.scalePoints.push_back({lilv_node_as_float(value), NodeText(lilv_scale_point_get_label(point))});
        }
        lilv_scale_points_free(points);
        std::sort(control.scalePoints.begin(), control.scalePoints.end(),
                  [](const TScalePoint& a, const TScalePoint& b) { return a.value < b.value; });
    }
    return control;
}

std::string LibraryPath(const LilvPlugin* plugin) {
    char* path = lilv_file_uri_parse(NodeText(lilv_plugin_get_library_uri(plugin)).c_str(), nullptr);
    const std::string text = path ? path : "";
    lilv_free(path);
    return text;
}

// In a child: "library\tWHY" when the library cannot be loaded, else a
// line "K\t1" or "K\t0" for each plug-in K of it that gave an instance or none.
std::string TryLibrary(const std::string& path, const std::vector<std::pair<size_t, const LilvPlugin*>>& members) {
    if (!dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        std::string why = dlerror();
        // dlerror names the library first; the listing names the plug-in.
        if (why.compare(0, path.size() + 2, path + ": ") == 0) why.erase(0, path.size() + 2);
        for (char& c : why)
            if (c == '\n' || c == '\t') c = ' ';
        return "library\t" + why + "\n";
    }
    TLv2Host host(double(kTrialRate), kPluginBlockFrames, 8192);
    std::string text;
    for (const auto& [k, plugin] : members) {
        TLv2Worker worker;
        LilvInstance* instance = lilv_plugin_instantiate(plugin, double(kTrialRate), host.Features(worker));
        // Never freed: some plug-ins free in cleanup what only activate made,
        // and the child ends right after.
        text += std::to_string(k) + (instance ? "\t1\n" : "\t0\n");
    }
    return text;
}

// A trial instance of each plug-in that can run so far (found[k] is
// plugins[k]), library by library apart; one that fails gets why.
void TryInstances(const std::vector<const LilvPlugin*>& plugins, std::vector<TPluginInfo>& found) {
    std::map<std::string, std::vector<std::pair<size_t, const LilvPlugin*>>> libraries;
    for (size_t k = 0; k < found.size(); ++k)
        if (found[k].Available()) libraries[LibraryPath(plugins[k])].emplace_back(k, plugins[k]);
    for (const auto& [path, members] : libraries) {
        std::string text;
        const TApartEnd end = RunApart([&path = path, &members = members] { return TryLibrary(path, members); }, text);
        std::map<size_t, bool> started;
        std::string cannotLoad;
        for (size_t at = 0; at < text.size();) {
            const size_t eol = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, eol - at);
            at = eol + 1;
            const size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            if (line.compare(0, tab, "library") == 0) cannotLoad = line.substr(tab + 1);
            else started[std::stoul(line.substr(0, tab))] = line.substr(tab + 1) == "1";
        }
        for (const auto& [k, plugin] : members) {
            const auto it = started.find(k);
            if (!cannotLoad.empty()) found[k].unavailable = "its library cannot be loaded: " + cannotLoad;
            else if (it != started.end()) found[k].unavailable = it->second ? "" : "cannot be started";
            else if (end == TApartEnd::TimedOut)
                found[k].unavailable = "did not start within " + std::to_string(kApartSeconds) + " s";
            else found[k].unavailable = "crashed while starting";
        }
    }
}

}  // namespace

std::vector<TPluginInfo> ScanLv2Plugins(const std::string& only) {
    LilvWorld* world = lilv_world_new();
    std::string path;
    for (const std::filesystem::path& dir : Lv2SearchPath()) path += (path.empty() ? "" : ":") + dir.string();
    LilvNode* pathNode = lilv_new_string(world, path.c_str());
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, pathNode);
    lilv_node_free(pathNode);
    lilv_world_load_all(world);
    std::vector<TPluginInfo> found;
    std::vector<const LilvPlugin*> scanned;  // found[k]'s plug-in
    {
        const TLv2Nodes n(world);
        const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
        LILV_FOREACH(plugins, i, plugins) {
            const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
            if (!only.empty() && NodeText(lilv_plugin_get_uri(plugin)) != only) continue;
            const uint32_t ins = lilv_plugin_get_num_ports_of_class(plugin, n.audio, n.input, nullptr);
            const uint32_t outs = lilv_plugin_get_num_ports_of_class(plugin, n.audio, n.output, nullptr);
            if (ins != outs || ins < 1 || ins > 2) continue;
            TPluginInfo info;
            info.kind = TPluginKind::Lv2;
            info.id = NodeText(lilv_plugin_get_uri(plugin));
            LilvNode* name = lilv_plugin_get_name(plugin);
            info.name = name ? NodeText(name) : info.id;
            lilv_node_free(name);
            LilvNode* maker = lilv_plugin_get_author_name(plugin);
            info.maker = NodeText(maker);
            lilv_node_free(maker);
            info.category = Category(plugin);
            info.location = NodeText(lilv_plugin_get_bundle_uri(plugin));
            info.audioPorts = ins;
            info.unavailable = Unavailable(n, plugin);
            for (uint32_t p = 0; p < lilv_plugin_get_num_ports(plugin); ++p) {
                const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
                if (ClassifyPort(n, plugin, port) == TLv2PortKind::ControlIn)
                    info.controls.push_back(ControlPort(world, n, plugin, port));
            }
            found.push_back(std::move(info));
            scanned.push_back(plugin);
        }
        TryInstances(scanned, found);
    }
    lilv_world_free(world);
    return found;
}
