#include "plugin_command.h"

#include "core/profile.h"
#include "core/sample.h"
#include "effect_dialog_list.h"
#include "effects/plugin_catalog.h"
#include "effects/plugin_choice.h"
#include "effects/plugin_controls.h"
#include "effects/plugin_settings.h"
#include "plugin_dialog.h"
#include "plugin_list_dialog.h"
#include "view/settings.h"

bool ChoosePluginAndValues(QWidget* parent, TPluginCatalog& catalog, const std::filesystem::path& settingsFile,
                           const TSample& take, TPluginChoice& out, TEffectParameters* parameters,
                           TPreviewPlayer* preview) {
    TProfile profile(settingsFile);
    // A file that cannot be read is not replaced below.
    const bool readable = profile.Load();
    TPluginListDialog list(catalog, RecentPlugins(profile), parent);
    if (list.exec() != QDialog::Accepted) return false;
    const TPluginInfo plugin = list.Chosen();
    const double rate = take.Format().samplesPerSec;
    std::vector<float> values = DefaultValues(plugin, rate);
    KeptPluginValues(profile, plugin, rate, values);
    // Before the dialog: a preview runs with them too.
    out.limits = KeptPluginLimits(profile);
    TPluginDialog dialog(plugin, rate, values, parent, parameters);
    if (preview && parameters) dialog.SetPreview(*preview);
    if (dialog.exec() != QDialog::Accepted) return false;
    out.plugin = plugin;
    out.values = dialog.Values();
    if (readable) {
        NoteRecentPlugin(profile, plugin.id);
        KeepPluginValues(profile, plugin, out.values);
        profile.Save();
    }
    return true;
}

constinit const TEffectDialogEntry kPluginDialogEntry = {
    TCommand::Plugins,
    [](QWidget* parent, TEffectParameters& p, const TSample& take, const TSettings&, TPreviewPlayer* preview) {
        return p.plugins && ChoosePluginAndValues(parent, *p.plugins, SettingsPath(), take, p.plugin, &p, preview);
    }};
