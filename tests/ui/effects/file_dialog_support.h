#pragma once
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>

// Types the path into the program's own file dialog and confirms it.
// (selectFile leaves the name field alone while that field has the focus.)
inline bool AcceptFileDialog(QWidget* widget, const std::filesystem::path& path) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (!dialog) return false;
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return false;
    name->setText(QString::fromStdString(path.string()));
    static_cast<QDialog*>(dialog)->accept();
    return !dialog->isVisible();
}
