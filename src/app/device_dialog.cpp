#include "device_dialog.h"
#include "widgets/dialog_flags.h"

#include "view/settings.h"
#include "core/wave_device.h"
#include "ui_device_dialog.h"

namespace {

// Fills the list and selects the stored index; gives back what is selected.
int16_t FillList(QComboBox& list, TWaveDeviceServices& devices, int count,
                 std::string (TWaveDeviceServices::*name)(int), int16_t stored) {
    // Items are added in device order, so a list index is also the device number that accept
    // stores.
    for (int device = 0; device < count; ++device)
        list.addItem(QString::fromStdString((devices.*name)(device)));
    // An index of -1 clears the selection: with two devices, a stored 2 gives -1 and a stored 1
    // stays.
    list.setCurrentIndex(stored >= 0 && stored < list.count() ? stored : -1);
    return int16_t(list.currentIndex());
}

}  // namespace

TDeviceDialog::TDeviceDialog(TSettings& settings, TWaveDeviceServices& devices, QWidget* parent)
    : QDialog(parent, kDialogFlags), ui_(std::make_unique<Ui::DeviceDialog>()), settings_(settings) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("DEVICEDIALOG"));
    connect(ui_->id1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->id2, &QPushButton::clicked, this, &QDialog::reject);
    ui_->id100->setMinimumWidth(280);
    ui_->id101->setMinimumWidth(280);
    settings_.inputDevice = FillList(*ui_->id100, devices, devices.InputDeviceCount(), &TWaveDeviceServices::InputDeviceName,
                                     settings_.inputDevice);
    settings_.outputDevice = FillList(*ui_->id101, devices, devices.OutputDeviceCount(),
                                      &TWaveDeviceServices::OutputDeviceName, settings_.outputDevice);
}

// Defined here, where Ui::DeviceDialog is a complete type, as unique_ptr needs to delete it.
TDeviceDialog::~TDeviceDialog() = default;

void TDeviceDialog::accept() {
    settings_.inputDevice = int16_t(ui_->id100->currentIndex());
    settings_.outputDevice = int16_t(ui_->id101->currentIndex());
    QDialog::accept();
}
