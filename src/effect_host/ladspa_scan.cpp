#include <dlfcn.h>
#include <ladspa.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "effect_host/link/plugin_paths.h"
#include "plugin_scan.h"
#include "scan_apart.h"

namespace fs = std::filesystem;

namespace {

// The default a LADSPA hint names, from the bounds as given (before any
// sampling-rate factor); false when it names none.
bool HintDefault(const LADSPA_PortRangeHint& hint, float& value, bool& absolute) {
    const int h = hint.HintDescriptor;
    const float lo = hint.LowerBound, hi = hint.UpperBound;
    const bool log = LADSPA_IS_HINT_LOGARITHMIC(h) && lo > 0 && hi > 0;
    const auto between = [&](float weightHi) {
        return log ? std::exp(std::log(lo) * (1 - weightHi) + std::log(hi) * weightHi) : lo * (1 - weightHi) + hi * weightHi;
    };
    absolute = false;
    switch (h & LADSPA_HINT_DEFAULT_MASK) {
    case LADSPA_HINT_DEFAULT_MINIMUM: value = lo; return true;
    case LADSPA_HINT_DEFAULT_LOW: value = between(0.25f); return true;
    case LADSPA_HINT_DEFAULT_MIDDLE: value = between(0.5f); return true;
    case LADSPA_HINT_DEFAULT_HIGH: value = between(0.75f); return true;
    case LADSPA_HINT_DEFAULT_MAXIMUM: value = hi; return true;
    case LADSPA_HINT_DEFAULT_0: value = 0; break;
    case LADSPA_HINT_DEFAULT_1: value = 1; break;
    case LADSPA_HINT_DEFAULT_100: value = 100; break;
    case LADSPA_HINT_DEFAULT_440: value = 440; break;
    default: return false;
    }
    absolute = true;
    return true;
}

TPluginPort ControlPort(const LADSPA_Descriptor& d, unsigned long p) {
    TPluginPort port;
    port.index = uint32_t(p);
    port.key = port.name = d.PortNames[p] ? d.PortNames[p] : "";
    const LADSPA_PortRangeHint& hint = d.PortRangeHints[p];
    const int h = hint.HintDescriptor;
    if (LADSPA_IS_HINT_BOUNDED_BELOW(h)) {
        port.flags |= kPortHasMinimum;
        port.minimum = hint.LowerBound;
    }
    if (LADSPA_IS_HINT_BOUNDED_ABOVE(h)) {
        port.flags |= kPortHasMaximum;
        port.maximum = hint.UpperBound;
    }
    if (LADSPA_IS_HINT_TOGGLED(h)) port.flags |= kPortToggled;
    if (LADSPA_IS_HINT_INTEGER(h)) port.flags |= kPortInteger;
    if (LADSPA_IS_HINT_LOGARITHMIC(h)) port.flags |= kPortLogarithmic;
    if (LADSPA_IS_HINT_SAMPLE_RATE(h)) port.flags |= kPortSampleRate;
    bool absolute = false;
    if (HintDefault(hint, port.defaultValue, absolute) && std::isfinite(port.defaultValue)) {
        port.flags |= kPortHasDefault;
        if (absolute) port.flags |= kPortAbsoluteDefault;
    } else {
        port.defaultValue = 0;
    }
    return port;
}

// A trial instance: "" when the plug-in starts. It is never cleaned up:
// some plug-ins free in cleanup what only activate made, and Describe runs
// in a child that ends right after.
std::string TryInstance(const LADSPA_Descriptor& d) {
    return d.instantiate(&d, kTrialRate) ? "" : "cannot be started";
}

// The usable plug-ins of one library: one or two audio inputs and as many outputs.
std::vector<TPluginInfo> Describe(const fs::path& library) {
    std::vector<TPluginInfo> found;
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto describe =
        handle ? reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(handle, "ladspa_descriptor")) : nullptr;
    for (unsigned long index = 0; describe; ++index) {
        const LADSPA_Descriptor* d = describe(index);
        if (!d) break;
        if (!d->Label || !d->PortDescriptors) continue;
        TPluginInfo info;
        info.kind = TPluginKind::Ladspa;
        info.id = d->Label;
        info.name = d->Name ? d->Name : d->Label;
        info.maker = d->Maker ? d->Maker : "";
        info.location = library.string();
        info.descriptorIndex = uint32_t(index);
        uint32_t ins = 0, outs = 0;
        for (unsigned long p = 0; p < d->PortCount; ++p) {
            const LADSPA_PortDescriptor kind = d->PortDescriptors[p];
            if (LADSPA_IS_PORT_AUDIO(kind)) ++(LADSPA_IS_PORT_INPUT(kind) ? ins : outs);
            else if (LADSPA_IS_PORT_INPUT(kind)) info.controls.push_back(ControlPort(*d, p));
        }
        if (ins != outs || ins < 1 || ins > 2) continue;
        info.audioPorts = ins;
        if (!d->instantiate || !d->connect_port || !d->run || !d->cleanup) info.unavailable = "cannot be run";
        else info.unavailable = TryInstance(*d);
        found.push_back(std::move(info));
    }
    return found;
}

// Describe(library) in a child process; nothing when it crashes, hangs or exits early.
std::vector<TPluginInfo> DescribeApart(const fs::path& library) {
    std::string text;
    std::vector<TPluginInfo> found;
    if (RunApart([&] { return WritePluginList(Describe(library)); }, text) != TApartEnd::Finished ||
        !ReadPluginList(text, found))
        return {};
    return found;
}

}  // namespace

std::vector<TPluginInfo> ScanLadspaPlugins(const std::string& only) {
    std::vector<TPluginInfo> found;
    std::set<std::string> labels;
    for (const fs::path& dir : LadspaSearchPath()) {
        std::error_code ec;
        std::vector<fs::path> libraries;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".so") libraries.push_back(it->path());
        std::sort(libraries.begin(), libraries.end());
        for (const fs::path& library : libraries)
            // The first library of the search path that has a label keeps it.
            for (TPluginInfo& info : DescribeApart(library)) {
                if (!only.empty() && info.id != only) continue;
                if (labels.insert(info.id).second) found.push_back(std::move(info));
                if (!only.empty()) return found;
            }
    }
    return found;
}
