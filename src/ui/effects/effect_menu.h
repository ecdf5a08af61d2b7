#pragma once
#include <cstdint>

#include "core/clip_report.h"
#include "effects/effect_commands.h"

class QWidget;
class TPluginCatalog;
class TSample;
class TStatusLine;
class TUndoStore;
class TWaveDeviceServices;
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
    // The samples the effect clamped; its Text() is for the status line.
    TClipReport clips;
};

// One effect command of a sample window's menus (Edit: 206 Adjust Volume,
// 207 Remove DC Offset; Effects: 501 … 511 and 204, 205; Spectral: 510
// Equalizer; 512 Plug-ins, 513 Normalize, 514 Normalize Loudness), with the
// window's take, undo store and info-text status line. Volume, Equalizer
// and Normalize first measure the marked range's peak, Normalize Loudness
// its loudness (with their progress in status), for their dialogs and so
// that a preview scales as the whole range will; a measurement that was
// halted ends Normalize and Normalize Loudness with false. Then it shows the
// command's dialog over parent (none for 207 and 504; the "Open External
// Effect" file dialog in the program directory's EFFECTS/ for 508; the
// plug-in list of plugins and the plug-in's dialog for 512), with the kept
// settings and the equalizer settings of settings, and Preview and Stop (the
// first "PreviewSeconds" of the mark on the output device of settings among
// devices); Cancel ends with false and nothing changed. Otherwise the wait
// cursor, the undo data, the effect with its progress in status, and true:
// out says what to repaint (also when the effect stopped early, result
// Failed) and what was clamped. False as well when the take is empty or
// busy, or the command is no effect command. The caller then refreshes its
// status texts.
bool RunEffectMenuCommand(QWidget* parent, TCommand command, TEffectSettings& kept, TSettings& settings,
                          TPluginCatalog& plugins, TWaveDeviceServices& devices, TSample& take, TUndoStore& undo,
                          TStatusLine* status, TEffectUiResult& out);

// "MIXDIALOG" for Mix with Clipboard Content (201): on OK the two volumes
// (amplitude factors, kept for the next use) for the mix operation; false
// when cancelled.
bool RunMixDialog(QWidget* parent, TEffectSettings& kept, double& takeVolume, double& clipboardVolume);
