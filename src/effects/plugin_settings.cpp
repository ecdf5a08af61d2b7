#include "plugin_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/profile.h"
#include "plugin_controls.h"

namespace {

const char kSection[] = "Plug-ins";

// An id that cannot be read back as a key: it would end at its '=', or read
// as a comment or a section header.
bool KeepableKey(const std::string& id) {
    return !id.empty() && id.find('=') == std::string::npos && id[0] != ';' && id[0] != '[';
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are dropped. The last part ends at the text's size, which puts start one past it
    // and ends the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A kept number of seconds above 0, else fallback.
double KeptSeconds(const TProfile& profile, const char* key, double fallback) {
    const std::string text = profile.GetString(kSection, key, "");
    double value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool whole = parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
    return whole && std::isfinite(value) && value > 0 ? value : fallback;
}

}  // namespace

std::vector<std::string> RecentPlugins(const TProfile& profile) {
    std::vector<std::string> ids = Split(profile.GetString(kSection, "Recent", ""), ' ');
    if (ids.size() > kRecentPlugins) ids.resize(kRecentPlugins);
    return ids;
}

void NoteRecentPlugin(TProfile& profile, const std::string& id) {
    std::vector<std::string> ids = RecentPlugins(profile);
    // Removing the id first moves a known one to the front instead of listing it twice: noting c
    // on "a b c" gives "c a b".
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    ids.insert(ids.begin(), id);
    if (ids.size() > kRecentPlugins) ids.resize(kRecentPlugins);
    std::string text;
    for (const std::string& each : ids) text += (text.empty() ? "" : " ") + each;
    profile.SetString(kSection, "Recent", text);
}

bool KeptPluginValues(const TProfile& profile, const TPluginInfo& plugin, double rate, std::vector<float>& values) {
    if (!KeepableKey(plugin.id) || !profile.Has(kSection, plugin.id)) return false;
    const std::vector<std::string> texts = Split(profile.GetString(kSection, plugin.id, ""), ',');
    if (texts.size() != plugin.controls.size()) return false;
    std::vector<float> kept;
    for (size_t i = 0; i < texts.size(); ++i) {
        float value = 0;
        const auto parsed = std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), value);
        if (parsed.ec != std::errc() || parsed.ptr != texts[i].data() + texts[i].size()) return false;
        kept.push_back(float(FitControl(ControlSpec(plugin.controls[i], rate), value)));
    }
    // Assigned only once the last value has parsed, so a false return leaves the caller's values
    // alone.
    values = std::move(kept);
    return true;
}

void KeepPluginValues(TProfile& profile, const TPluginInfo& plugin, const std::vector<float>& values) {
    if (!KeepableKey(plugin.id)) return;
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        char number[32];
        // to_chars ignores the locale and writes a decimal point, so the comma stays free as
        // separator; its shortest form reads back as the same float.
        const auto result = std::to_chars(number, number + sizeof number, values[i]);
        text += (i ? "," : "") + std::string(number, result.ptr);
    }
    profile.SetString(kSection, plugin.id, text);
}

TPluginLimits KeptPluginLimits(const TProfile& profile) {
    const TPluginLimits defaults;
    return {KeptSeconds(profile, "StartSeconds", defaults.startSeconds),
            KeptSeconds(profile, "BlockSeconds", defaults.blockSeconds)};
}
