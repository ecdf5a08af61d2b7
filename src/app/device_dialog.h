#pragma once
#include <QDialog>
#include <memory>

struct TSettings;
class TWaveDeviceServices;

namespace Ui {
class DeviceDialog;
}

// "DEVICEDIALOG", "Sound Devices": the input and output device of the
// settings, chosen among those of devices. Filling already replaces a stored
// index that no device has by −1.
class TDeviceDialog : public QDialog {
    Q_OBJECT
public:
    TDeviceDialog(TSettings& settings, TWaveDeviceServices& devices, QWidget* parent);
    ~TDeviceDialog() override;
    void accept() override;

private:
    std::unique_ptr<Ui::DeviceDialog> ui_;
    TSettings& settings_;
};
