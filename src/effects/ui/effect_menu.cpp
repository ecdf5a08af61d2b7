#include "effect_menu.h"

#include <QApplication>
#include <QDir>

#include <memory>

#include "core/sample.h"
#include "view/settings.h"
#include "effect_dialogs.h"
#include "effects/effect_settings.h"
#include "equalizer_dialog.h"
#include "file_choice.h"

namespace {

std::unique_ptr<QDialog> MakeDialog(TCommand command, TEffectParameters& p, const TSettings& settings,
                                    const TSample& take, QWidget* parent) {
    TEffectSettings& kept = p.kept;
    switch (command) {
    case TCommand::Volume: return std::make_unique<TVolumeDialog>(p, parent);
    case TCommand::Compressor: return std::make_unique<TCompressorDialog>(p, parent);
    case TCommand::Echo: return std::make_unique<TEchoDialog>(kept, parent);
    case TCommand::Reverb:
        return std::make_unique<TReverbDialog>(p, settings.ProgramDirectory() / "reverb", parent);
    case TCommand::Flanger: return std::make_unique<TFlangerDialog>(kept, parent);
    case TCommand::Chorus: return std::make_unique<TChorusDialog>(kept, parent);
    case TCommand::Transpose: return std::make_unique<TTransposeDialog>(kept, parent);
    case TCommand::TimeStretch:
        return std::make_unique<TTimeStretchDialog>(kept, take, settings.framesPerSecond, parent);
    case TCommand::StereoEnhance: return std::make_unique<TStereoEnhanceDialog>(kept, parent);
    case TCommand::Fade: return std::make_unique<TFadeDialog>(kept, parent);
    case TCommand::Equalizer: return std::make_unique<TEqualizerDialog>(p, take.Format().samplesPerSec, parent);
    default: return nullptr;
    }
}

// The command's parameters from its dialog; false when it was cancelled.
bool AskParameters(TCommand command, TEffectParameters& p, const TSettings& settings, const TSample& take,
                   QWidget* parent) {
    if (command == TCommand::ExternalEffect) {
        // A directory that does not exist leaves the dialog in the current one.
        const QString directory = QString::fromStdString((settings.ProgramDirectory() / "EFFECTS").string());
        const QString module = ChooseFile(parent, QStringLiteral("Open External Effect"),
                                          QDir(directory).exists() ? directory : QString(), QStringLiteral("*.EFX"),
                                          QStringLiteral("EFX"), false);
        p.module = module.toStdString();
        return !module.isEmpty();
    }
    std::unique_ptr<QDialog> dialog = MakeDialog(command, p, settings, take, parent);
    return !dialog || dialog->exec() == QDialog::Accepted;
}

}  // namespace

bool RunEffectMenuCommand(QWidget* parent, TCommand command, TEffectSettings& kept, TSettings& settings, TSample& take,
                          TUndoStore& undo, TStatusLine* status, TEffectUiResult& out) {
    const TEffectCommand* entry = FindEffectCommand(command);
    if (!entry || take.IsBusy() || take.IsEmpty()) return false;
    TEffectParameters parameters{kept, settings.equalizer};
    if (!AskParameters(command, parameters, settings, take, parent)) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    out.result = RunEffectCommand(command, take, undo, parameters, status);
    QApplication::restoreOverrideCursor();
    out.repaint = entry->repaint;
    out.view = entry->view;
    out.from = take.Mark().From();
    out.to = take.Mark().To();
    return out.result != TCommandResult::Refused;
}

bool RunMixDialog(QWidget* parent, TEffectSettings& kept, double& takeVolume, double& clipboardVolume) {
    TMixDialog dialog(kept, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    takeVolume = kept.mixTakeVolume;
    clipboardVolume = kept.mixClipboardVolume;
    return true;
}
