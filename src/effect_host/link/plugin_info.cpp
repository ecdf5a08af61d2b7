#include "effect_host/link/plugin_info.h"

#include <charconv>
#include <sstream>

namespace {

const char kHeader[] = "tamsora-plugins\t1";

std::string Clean(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string Number(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

template <class T>
bool Parse(const std::string& text, T& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

const char* PluginKindName(TPluginKind kind) { return kind == TPluginKind::Lv2 ? "LV2" : "LADSPA"; }

std::string WritePluginList(const std::vector<TPluginInfo>& plugins) {
    std::ostringstream out;
    out << kHeader << '\n';
    for (const TPluginInfo& p : plugins) {
        out << "plugin\t" << uint32_t(p.kind) << '\t' << Clean(p.id) << '\t' << Clean(p.name) << '\t'
            << Clean(p.maker) << '\t' << Clean(p.category) << '\t' << Clean(p.location) << '\t' << p.descriptorIndex
            << '\t' << p.audioPorts << '\t' << Clean(p.unavailable) << '\n';
        for (const TPluginPort& port : p.controls) {
            out << "port\t" << port.index << '\t' << port.flags << '\t' << Number(port.minimum) << '\t'
                << Number(port.maximum) << '\t' << Number(port.defaultValue) << '\t' << Clean(port.key) << '\t'
                << Clean(port.name) << '\t' << Clean(port.unit) << '\n';
            for (const TScalePoint& point : port.scalePoints)
                out << "point\t" << Number(point.value) << '\t' << Clean(point.label) << '\n';
        }
    }
    return out.str();
}

bool ReadPluginList(const std::string& text, std::vector<TPluginInfo>& out) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return false;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f[0] == "plugin" && f.size() == 10) {
            TPluginInfo p;
            uint32_t kind = 0;
            if (!Parse(f[1], kind) || kind > 1 || !Parse(f[7], p.descriptorIndex) || !Parse(f[8], p.audioPorts))
                return false;
            p.kind = TPluginKind(kind);
            p.id = f[2];
            p.name = f[3];
            p.maker = f[4];
            p.category = f[5];
            p.location = f[6];
            p.unavailable = f[9];
            out.push_back(std::move(p));
        } else if (f[0] == "port" && f.size() == 9 && !out.empty()) {
            TPluginPort port;
            if (!Parse(f[1], port.index) || !Parse(f[2], port.flags) || !Parse(f[3], port.minimum) ||
                !Parse(f[4], port.maximum) || !Parse(f[5], port.defaultValue))
                return false;
            port.key = f[6];
            port.name = f[7];
            port.unit = f[8];
            out.back().controls.push_back(std::move(port));
        } else if (f[0] == "point" && f.size() == 3 && !out.empty() && !out.back().controls.empty()) {
            TScalePoint point;
            if (!Parse(f[1], point.value)) return false;
            point.label = f[2];
            out.back().controls.back().scalePoints.push_back(std::move(point));
        } else {
            return false;
        }
    }
    return true;
}
