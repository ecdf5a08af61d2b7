#pragma once
#include <filesystem>

class QWidget;
class TPluginCatalog;
class TPreviewPlayer;
class TSample;
struct TEffectParameters;
struct TPluginChoice;

// Effects > Plug-ins…: the catalog's plug-in list, then the chosen plug-in's
// dialog with its values of the last use (or its defaults) at the take's
// rate. On OK of both the choice is in out and the plug-in is noted in
// tamso.ini (settingsFile) as recently used, with its values; false when
// either dialog was cancelled. With the command's parameters and a preview
// player the plug-in's dialog has Preview and Stop. The dialog entry of
// TCommand::Plugins runs it.
bool ChoosePluginAndValues(QWidget* parent, TPluginCatalog& catalog, const std::filesystem::path& settingsFile,
                           const TSample& take, TPluginChoice& out, TEffectParameters* parameters = nullptr,
                           TPreviewPlayer* preview = nullptr);
