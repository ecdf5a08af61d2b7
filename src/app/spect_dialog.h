#pragma once
#include <QDialog>
#include <memory>

struct TSettings;

namespace Ui {
class SpectDialog;
}

// "SPECTDIALOG", "Spectrogram Options": maximum frequency, resolution and
// colour scheme of the spectrogram.
class TSpectDialog : public QDialog {
    Q_OBJECT
public:
    TSpectDialog(TSettings& settings, QWidget* parent);
    ~TSpectDialog() override;
    void accept() override;

private:
    std::unique_ptr<Ui::SpectDialog> ui_;
    TSettings& settings_;
};
