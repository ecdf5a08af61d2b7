#include "preferences_dialog.h"
#include "widgets/dialog_flags.h"

#include "widgets/control_names.h"
#include "view/settings.h"
#include "ui_preferences_dialog.h"

TPreferencesDialog::TPreferencesDialog(TSettings& settings, QWidget* parent)
    : QDialog(parent, kDialogFlags), ui_(std::make_unique<Ui::PreferencesDialog>()), settings_(settings) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("PREFERENCESDIALOG"));
    connect(ui_->id1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->id2, &QPushButton::clicked, this, &QDialog::reject);
    ui_->id107->setChecked(!settings.directEdit);
    ui_->id108->setChecked(settings.directEdit);
    ui_->id106->setChecked(settings.realtimeSpectrum != 0);
    ui_->id109->setChecked(settings.timeRuler);
    ui_->id110->setChecked(settings.undo);
    ui_->id111->setChecked(settings.ditherOnImport);
    ui_->id112->setChecked(settings.classicLook);
    ui_->id113->setChecked(settings.tabbedWindows);
    ui_->id114->setValue(settings.undoLevels);
    ui_->id115->setValue(settings.undoDiskMB);
    ui_->id116->setChecked(!settings.smpteTime);
    ui_->id101->setChecked(settings.smpteTime && settings.framesPerSecond == 24);
    ui_->id102->setChecked(settings.smpteTime && settings.framesPerSecond == 25);
    ui_->id103->setChecked(settings.smpteTime && settings.framesPerSecond == 30);
    ui_->id105->setChecked(settings.smpteTime && settings.framesPerSecond == 100);
}

// Defined here, where Ui::PreferencesDialog is a complete type, as unique_ptr needs to delete it.
TPreferencesDialog::~TPreferencesDialog() = default;

void TPreferencesDialog::accept() {
    const int fps = 24 * Checked(this, 101) + 25 * Checked(this, 102) + 30 * Checked(this, 103) +
                    100 * Checked(this, 105);
    // h:mm:ss.mmm keeps the SMPTE rate for when SMPTE is chosen again.
    settings_.smpteTime = fps != 0;
    if (fps != 0) settings_.framesPerSecond = int16_t(fps);
    settings_.realtimeSpectrum = int16_t(Checked(this, 106));
    settings_.timeRuler = Checked(this, 109);
    settings_.undo = Checked(this, 110);
    settings_.ditherOnImport = Checked(this, 111);
    settings_.undoLevels = uint16_t(ui_->id114->value());
    settings_.undoDiskMB = uint16_t(ui_->id115->value());
    settings_.directEdit = Checked(this, 108);
    settings_.classicLook = Checked(this, 112);
    settings_.tabbedWindows = Checked(this, 113);
    QDialog::accept();
}
