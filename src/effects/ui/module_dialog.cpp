// The external effect's parameter: the module, chosen with file dialog 1003
// ("Open External Effect") in the program directory's EFFECTS/.
#include <QDir>

#include "effect_dialog_list.h"
#include "file_choice.h"
#include "view/settings.h"

constinit const TEffectDialogEntry kExternalEffectDialogEntry = {
    TCommand::ExternalEffect,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings& settings) {
        // A directory that does not exist leaves the dialog in the current one.
        const QString directory = QString::fromStdString((settings.ProgramDirectory() / "EFFECTS").string());
        const QString module = ChooseFile(parent, QStringLiteral("Open External Effect"),
                                          QDir(directory).exists() ? directory : QString(), QStringLiteral("*.EFX"),
                                          QStringLiteral("EFX"), false);
        p.module = module.toStdString();
        return !module.isEmpty();
    }};
