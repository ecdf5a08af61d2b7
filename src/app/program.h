#pragma once
#include "effects/effect_settings.h"
#include "effects/plugin_catalog.h"
#include "ui/playlist/qt_playlist_events.h"
#include "program_parts.h"
#include "view/settings.h"
#include "widgets/qt_clipboard.h"
#include "window_commands.h"

// The parts of one run of the desktop program, owned together, over the
// services and the sound devices its owner chose.
struct TProgram {
    TProgram(TAppContext& programServices, TWaveDeviceServices& soundDevices)
        : services(programServices), devices(soundDevices) {}

    TProgramParts Parts() {
        return {services, settings, effectSettings, devices, playlistEvents, commands, plugins, clipboardWatcher};
    }

    TAppContext& services;
    TSettings settings;
    TEffectSettings effectSettings;
    TWaveDeviceServices& devices;
    TQtPlayListEvents playlistEvents;
    TWindowCommands commands;
    // The plug-ins, with their cache beside tamso.ini.
    TPluginCatalog plugins{SettingsPath().parent_path() / kPluginCacheName};
    TClipboardWatcher clipboardWatcher;
};
