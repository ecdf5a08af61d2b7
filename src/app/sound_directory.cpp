#include "sound_directory.h"

#include <QFileInfo>

#include "core/app_context.h"
#include "view/settings.h"

QString SoundDialogStart(TMessages& messages, const TSettings& settings) {
    const std::string& directory = settings.defSoundDir;
    if (directory.empty()) return {};
    const QFileInfo info(QString::fromStdString(directory));
    if (info.isDir() && info.isExecutable()) return info.filePath();
    messages.ErrorBox("Cannot change to default directory - ", directory);
    return {};
}
