#include "effect_menu.h"

#include <QApplication>

#include "core/sample.h"
#include "effect_dialog_list.h"
#include "effect_dialogs.h"
#include "effects/effect_list.h"
#include "effects/effect_settings.h"
#include "view/settings.h"

bool RunEffectMenuCommand(QWidget* parent, TCommand command, TEffectSettings& kept, TSettings& settings,
                          TPluginCatalog& plugins, TSample& take, TUndoStore& undo, TStatusLine* status,
                          TEffectUiResult& out) {
    const TEffectDescriptor* effect = FindEffectCommand(command);
    if (!effect || take.IsBusy() || take.IsEmpty()) return false;
    TEffectParameters parameters{kept, settings.equalizer};
    parameters.plugins = &plugins;
    const TEffectDialogEntry* dialog = FindEffectDialog(command);
    if (dialog && !dialog->ask(parent, parameters, take, settings)) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    out.result = RunEffectCommand(command, take, undo, parameters, status);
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
