#pragma once

class TAppContext;
class TClipboardWatcher;
class TPluginCatalog;
struct TEffectSettings;
struct TSettings;
class TPlayListEvents;
class TWaveDeviceServices;
class TWindowCommands;

// What lives for the program's whole run and is handed to the frame and its
// windows: owned by the application object (SIApp), or by a test.
struct TProgramParts {
    TAppContext& services;
    TSettings& settings;
    TEffectSettings& effectSettings;
    TWaveDeviceServices& devices;
    TPlayListEvents& playlistEvents;
    TWindowCommands& commands;
    TPluginCatalog& plugins;
    TClipboardWatcher& clipboardWatcher;
};
