#include "file_choice.h"

#include <QFileDialog>

QString ChooseFile(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                   const QString& defaultSuffix, bool save, const std::function<void(QFileDialog&)>& extend) {
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(defaultSuffix);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (extend) extend(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}
