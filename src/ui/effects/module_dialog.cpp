// The external effect's parameter: the module, chosen with file dialog 1003
// ("Open External Effect") in the program directory's EFFECTS/, with
// Preview and Stop for the module chosen in it.
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "effect_dialog_list.h"
#include "effects/effect_settings.h"
#include "file_choice.h"
#include "preview_controls.h"
#include "preview_player.h"
#include "view/settings.h"

namespace {

// Preview plays the module the dialog shows as chosen; choosing another one
// while it plays starts it again with that.
void AddModulePreview(QFileDialog& dialog, TPreviewPlayer& player, const TEffectParameters& parameters) {
    auto* controls = new TPreviewControls(
        player,
        [&dialog, &player, &parameters] {
            const QStringList chosen = dialog.selectedFiles();
            if (chosen.isEmpty() || !QFileInfo(chosen.front()).isFile()) return;
            TEffectSettings kept = parameters.kept;
            TEqualizerSettings equalizer = parameters.equalizer;
            TEffectParameters values(parameters, kept, equalizer);
            values.module = chosen.front().toStdString();
            player.Start(values);
        },
        &dialog);
    QObject::connect(&dialog, &QFileDialog::currentChanged, controls, &TPreviewControls::ValuesChanged);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    controls->InsertInto(*row);
    row->insertWidget(2, controls->ClipText());
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addLayout(row, grid->rowCount(), 0, 1, -1);
    else if (auto* box = qobject_cast<QBoxLayout*>(dialog.layout())) box->addLayout(row);
}

}  // namespace

constinit const TEffectDialogEntry kExternalEffectDialogEntry = {
    TCommand::ExternalEffect,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings& settings, TPreviewPlayer* preview) {
        // A directory that does not exist leaves the dialog in the current one.
        const QString directory = QString::fromStdString((settings.ProgramDirectory() / "EFFECTS").string());
        const QString module = ChooseFile(
            parent, QStringLiteral("Open External Effect"), QDir(directory).exists() ? directory : QString(),
            QStringLiteral("*.EFX"), QStringLiteral("EFX"), false, [&](QFileDialog& dialog) {
                if (preview) AddModulePreview(dialog, *preview, p);
            });
        p.module = module.toStdString();
        return !module.isEmpty();
    }};
