#pragma once
#include <QDialog>

#include <utility>

#include "effects/effect_descriptor.h"

class QWidget;
class TPreviewPlayer;
class TSample;
struct TSettings;

// How an effect command asks for its parameters: its dialog over parent for
// the take, the values going into parameters on OK; the program directory
// (reverb algorithms in "reverb", external effects in "EFFECTS") and the
// frames per second of the time texts from settings; with a preview player,
// Preview and Stop. False when cancelled.
struct TEffectDialogEntry {
    TCommand command;
    bool (*ask)(QWidget* parent, TEffectParameters& parameters, const TSample& take, const TSettings& settings,
                TPreviewPlayer* preview);
};

// Runs a dialog modally: true when it ended with OK.
template <class TDialog, class... TArguments>
bool Confirmed(TArguments&&... arguments) {
    TDialog dialog(std::forward<TArguments>(arguments)...);
    return dialog.exec() == QDialog::Accepted;
}

// The same for an effect's dialog, with Preview and Stop when there is a player.
template <class TDialog, class... TArguments>
bool ConfirmedWithPreview(TPreviewPlayer* preview, TArguments&&... arguments) {
    TDialog dialog(std::forward<TArguments>(arguments)...);
    if (preview) dialog.SetPreview(*preview);
    return dialog.exec() == QDialog::Accepted;
}

// Each dialog file defines the entries of its dialogs beside them.
extern const TEffectDialogEntry kVolumeDialogEntry, kCompressorDialogEntry, kFadeDialogEntry, kEchoDialogEntry,
    kFlangerDialogEntry, kChorusDialogEntry, kStereoEnhanceDialogEntry, kReverbDialogEntry, kTransposeDialogEntry,
    kTimeStretchDialogEntry, kEqualizerDialogEntry, kExternalEffectDialogEntry, kPluginDialogEntry,
    kNormalizeDialogEntry, kLoudnessDialogEntry;

// Null for the commands that ask nothing (Reverse, Remove DC Offset).
const TEffectDialogEntry* FindEffectDialog(TCommand command);
