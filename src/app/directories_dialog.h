#pragma once
#include <QDialog>
#include <memory>

struct TSettings;

namespace Ui {
class DirectoriesDialog;
}

// "DIRECTORIESDIALOG": the temporary and the default sound directory. The
// directories are not checked here; the parts that use them report.
class TDirectoriesDialog : public QDialog {
    Q_OBJECT
public:
    TDirectoriesDialog(TSettings& settings, QWidget* parent);
    ~TDirectoriesDialog() override;
    void accept() override;

private:
    std::unique_ptr<Ui::DirectoriesDialog> ui_;
    TSettings& settings_;
};
