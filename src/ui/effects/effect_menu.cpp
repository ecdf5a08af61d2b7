#include "effect_menu.h"

#include <QApplication>

#include "core/context_progress.h"
#include "core/sample.h"
#include "effects/loudness.h"
#include "effects/range_scan.h"
#include "preview_player.h"
#include "effect_dialog_list.h"
#include "effect_dialogs.h"
#include "effects/effect_list.h"
#include "effects/effect_settings.h"
#include "view/settings.h"

namespace {

// What the command's dialog shows and its preview needs of the whole marked
// range (nothing of an empty one); false when a measurement the effect needs
// was halted.
bool Measure(TCommand command, TSample& take, TStatusLine* status, TEffectParameters& parameters) {
    if (take.Mark().Length() == 0) return true;
    if (command == TCommand::Volume || command == TCommand::Equalizer || command == TCommand::Normalize) {
        int32_t peak = 0;
        if (ScanPeak(take, status, peak)) parameters.peak = peak;
        else if (command == TCommand::Normalize) return false;
    }
    if (command == TCommand::NormalizeLoudness) {
        TLoudness loudness;
        if (!MeasureLoudness(take, true, status, loudness)) return false;
        if (loudness.measured) {
            parameters.loudness = loudness.integrated;
            parameters.truePeak = loudness.truePeak;
        }
    }
    return true;
}

}  // namespace

bool RunEffectMenuCommand(QWidget* parent, TCommand command, TEffectSettings& kept, TSettings& settings,
                          TPluginCatalog& plugins, TWaveDeviceServices& devices, TSample& take, TUndoStore& undo,
                          TStatusLine* status, TEffectUiResult& out) {
    const TEffectDescriptor* effect = FindEffectCommand(command);
    if (!effect || take.IsBusy() || take.IsEmpty()) return false;
    TEffectParameters parameters{kept, settings.equalizer};
    parameters.plugins = &plugins;
    if (!Measure(command, take, status, parameters)) return false;
    const TEffectDialogEntry* dialog = FindEffectDialog(command);
    if (dialog) {
        TPreviewPlayer preview(take, *effect, devices, settings.outputDevice, settings.previewSeconds);
        if (!dialog->ask(parent, parameters, take, settings, &preview)) return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TContextProgress progress(take.Services(), status, take.TakeNumber());
    out.result = RunEffectCommand(command, take, undo, parameters, progress, &out.clips);
    QApplication::restoreOverrideCursor();
    out.repaint = effect->repaint;
    out.view = effect->view;
    out.from = take.Mark().From();
    out.to = take.Mark().To();
    return out.result != TCommandResult::Refused;
}

bool RunMixDialog(QWidget* parent, TEffectSettings& kept, double& takeVolume, double& clipboardVolume) {
    if (!Confirmed<TMixDialog>(kept, parent)) return false;
    takeVolume = kept.mixTakeVolume;
    clipboardVolume = kept.mixClipboardVolume;
    return true;
}
