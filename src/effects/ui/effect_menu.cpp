#include "effect_menu.h"

#include <QApplication>
#include <QDir>

#include <memory>

#include "core/sample.h"
#include "core/settings.h"
#include "effect_dialogs.h"
#include "effects/effect_settings.h"
#include "equalizer_dialog.h"
#include "file_choice.h"
#include "plugin_choice.h"

namespace {

std::unique_ptr<QDialog> MakeDialog(uint16_t command, TEffectParameters& p, const TSample& take, QWidget* parent) {
    TEffectSettings& kept = p.kept;
    switch (command) {
    case kVolumeCommand: return std::make_unique<TVolumeDialog>(p, parent);
    case kCompressorCommand: return std::make_unique<TCompressorDialog>(p, parent);
    case kEchoCommand: return std::make_unique<TEchoDialog>(kept, parent);
    case kReverbCommand:
        return std::make_unique<TReverbDialog>(p, Settings().ProgramDirectory() / "reverb", parent);
    case kFlangerCommand: return std::make_unique<TFlangerDialog>(kept, parent);
    case kChorusCommand: return std::make_unique<TChorusDialog>(kept, parent);
    case kTransposeCommand: return std::make_unique<TTransposeDialog>(kept, parent);
    case kTimeStretchCommand:
        return std::make_unique<TTimeStretchDialog>(kept, take, Settings().framesPerSecond, parent);
    case kStereoEnhanceCommand: return std::make_unique<TStereoEnhanceDialog>(kept, parent);
    case kFadeCommand: return std::make_unique<TFadeDialog>(kept, parent);
    case kEqualizerCommand: return std::make_unique<TEqualizerDialog>(p, take.Format().samplesPerSec, parent);
    default: return nullptr;
    }
}

// The command's parameters from its dialog; false when it was cancelled.
bool AskParameters(uint16_t command, TEffectParameters& p, const TSample& take, QWidget* parent) {
    if (command == kExternalEffectCommand) {
        // A directory that does not exist leaves the dialog in the current one.
        const QString directory = QString::fromStdString((Settings().ProgramDirectory() / "EFFECTS").string());
        const QString module = ChooseFile(parent, QStringLiteral("Open External Effect"),
                                          QDir(directory).exists() ? directory : QString(), QStringLiteral("*.EFX"),
                                          QStringLiteral("EFX"), false);
        p.module = module.toStdString();
        return !module.isEmpty();
    }
    if (command == kPluginCommand) return ChoosePluginAndValues(parent, take, p.plugin);
    std::unique_ptr<QDialog> dialog = MakeDialog(command, p, take, parent);
    return !dialog || dialog->exec() == QDialog::Accepted;
}

}  // namespace

bool RunEffectMenuCommand(QWidget* parent, uint16_t command, TSample& take, TUndoStore& undo, TStatusLine* status,
                          TEffectUiResult& out) {
    const TEffectCommand* entry = FindEffectCommand(command);
    if (!entry || take.IsBusy() || take.IsEmpty()) return false;
    TEffectParameters parameters{EffectSettings(), Settings().equalizer};
    if (!AskParameters(command, parameters, take, parent)) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    out.result = RunEffectCommand(command, take, undo, parameters, status);
    QApplication::restoreOverrideCursor();
    out.repaint = entry->repaint;
    out.view = entry->view;
    out.from = take.Mark().From();
    out.to = take.Mark().To();
    return out.result != TCommandResult::Refused;
}

bool RunMixDialog(QWidget* parent, double& takeVolume, double& clipboardVolume) {
    TEffectSettings& kept = EffectSettings();
    TMixDialog dialog(kept, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    takeVolume = kept.mixTakeVolume;
    clipboardVolume = kept.mixClipboardVolume;
    return true;
}
