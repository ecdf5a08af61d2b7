#pragma once
#include <cstdint>

#include "effects/effect_commands.h"

class QWidget;
class TPluginCatalog;
class TSample;
class TStatusLine;
class TUndoStore;
struct TEffectSettings;
struct TSettings;

// What the sample window brings up to date after an effect command ran.
struct TEffectUiResult {
    TCommandResult result = TCommandResult::Refused;
    // Range: repaint the waveform between from and to (the mark after the
    // effect). Window: first ApplyViewRule(out.view, the window's view,
    // take.Length()), then repaint everything; after the TimeStretch rule
    // also set the horizontal scroll bar up again for the new length.
    TEffectRepaint repaint = TEffectRepaint::Range;
    TEffectViewRule view = TEffectViewRule::Keep;
    uint32_t from = 0;
    uint32_t to = 0;
};

// One effect command of a sample window's menus (Edit: 206 Adjust Volume,
// 207 Remove DC Offset; Effects: 501 … 511 and 204, 205; Spectral: 510
// Equalizer), with the window's take, undo store and info-text status line.
// Shows the command's dialog over parent (none for 207 and 504; the "Open
// External Effect" file dialog in the program directory's EFFECTS/ for
// 508; the plug-in list of plugins and the plug-in's dialog for 512), with
// the kept settings and the equalizer settings of settings;
// Cancel ends with false and nothing changed. Otherwise the wait cursor, the
// undo data, the effect with its progress in status, and true: out says what
// to repaint (also when the effect stopped early, result Failed). False as
// well when the take is empty or busy, or the command is no effect command.
// The caller then refreshes its status texts.
bool RunEffectMenuCommand(QWidget* parent, TCommand command, TEffectSettings& kept, TSettings& settings,
                          TPluginCatalog& plugins, TSample& take, TUndoStore& undo, TStatusLine* status,
                          TEffectUiResult& out);

// "MIXDIALOG" for Mix with Clipboard Content (201): on OK the two volumes
// (amplitude factors, kept for the next use) for the mix operation; false
// when cancelled.
bool RunMixDialog(QWidget* parent, TEffectSettings& kept, double& takeVolume, double& clipboardVolume);
