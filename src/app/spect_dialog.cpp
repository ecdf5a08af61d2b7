#include "spect_dialog.h"
#include "widgets/dialog_flags.h"

#include "widgets/control_names.h"
#include "view/settings.h"
#include "ui_spect_dialog.h"

TSpectDialog::TSpectDialog(TSettings& settings, QWidget* parent)
    : QDialog(parent, kDialogFlags), ui_(std::make_unique<Ui::SpectDialog>()), settings_(settings) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("SPECTDIALOG"));
    connect(ui_->id1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->id2, &QPushButton::clicked, this, &QDialog::reject);
    ui_->id100->setChecked(settings.spectrogramColorSet == 0);
    ui_->id101->setChecked(settings.spectrogramColorSet == 1);
    ui_->id102->setChecked(settings.spectrogramAccuracy == 0);
    ui_->id103->setChecked(settings.spectrogramAccuracy == 1);
    ui_->id104->setChecked(settings.spectrogramAccuracy == 2);
    ui_->id105->setChecked(settings.spectrogramBandWidth == 1);
    ui_->id106->setChecked(settings.spectrogramBandWidth == 2);
    ui_->id107->setChecked(settings.spectrogramBandWidth == 4);
}

TSpectDialog::~TSpectDialog() = default;

void TSpectDialog::accept() {
    settings_.spectrogramColorSet = int16_t(Checked(this, 101));
    settings_.spectrogramAccuracy = int16_t(Checked(this, 103) + 2 * Checked(this, 104));
    // The weights are the stored values themselves: with only 107 checked the sum is 0 + 0 + 4 =
    // 4.
    settings_.spectrogramBandWidth = int16_t(Checked(this, 105) + 2 * Checked(this, 106) + 4 * Checked(this, 107));
    QDialog::accept();
}
