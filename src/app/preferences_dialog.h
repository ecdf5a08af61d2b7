#pragma once
#include <QDialog>
#include <memory>

struct TSettings;

namespace Ui {
class PreferencesDialog;
}

// "PREFERENCESDIALOG": SMPTE frames per second, realtime analyzer, editing
// mode, undo with the history's levels and disk space, and time ruler.
class TPreferencesDialog : public QDialog {
    Q_OBJECT
public:
    TPreferencesDialog(TSettings& settings, QWidget* parent);
    ~TPreferencesDialog() override;
    void accept() override;

private:
    std::unique_ptr<Ui::PreferencesDialog> ui_;
    TSettings& settings_;
};
