/*
 * Runs two modal dialogs in turn, the plug-in list and the chosen plug-in's values, and writes out
 * only after both are accepted, so a cancel at either leaves it untouched.
 */
#include "plugin_choice.h"

#include "core/profile.h"
#include "core/sample.h"
#include "core/settings.h"
#include "effects/plugins/plugin_catalog.h"
#include "effects/plugins/plugin_effect.h"
#include "effects/plugins/plugin_settings.h"
#include "plugin_dialog.h"
#include "plugin_list_dialog.h"

bool ChoosePluginAndValues(QWidget* parent, const TSample& take, TPluginChoice& out) {
    TProfile profile(SettingsPath());
    profile.Load();
    TPluginListDialog list(PluginCatalog(), RecentPlugins(profile), parent);
    if (list.exec() != QDialog::Accepted) return false;
    const TPluginInfo plugin = list.Chosen();
    const double rate = take.Format().samplesPerSec;
    std::vector<float> values = DefaultValues(plugin, rate);
    // Goes over the defaults, which stand where the profile has nothing for this plug-in.
    KeptPluginValues(profile, plugin, rate, values);
    TPluginDialog dialog(plugin, rate, values, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    out.plugin = plugin;
    out.values = dialog.Values();
    RememberPluginUse(out.plugin, out.values);
    return true;
}
