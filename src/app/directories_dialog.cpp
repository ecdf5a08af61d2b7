#include "directories_dialog.h"
#include "widgets/dialog_flags.h"

#include "view/settings.h"
#include "ui_directories_dialog.h"

TDirectoriesDialog::TDirectoriesDialog(TSettings& settings, QWidget* parent)
    : QDialog(parent, kDialogFlags), ui_(std::make_unique<Ui::DirectoriesDialog>()), settings_(settings) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("DIRECTORIESDIALOG"));
    connect(ui_->id1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->id2, &QPushButton::clicked, this, &QDialog::reject);
    ui_->id100->setText(QString::fromStdString(settings.temporaryDir));
    ui_->id101->setText(QString::fromStdString(settings.defSoundDir));
    setMinimumWidth(360);
}

// Ui::DirectoriesDialog is only declared in the header, so the unique_ptr's deletion has to be
// compiled here.
TDirectoriesDialog::~TDirectoriesDialog() = default;

void TDirectoriesDialog::accept() {
    settings_.temporaryDir = ui_->id100->text().toStdString();
    settings_.defSoundDir = ui_->id101->text().toStdString();
    QDialog::accept();
}
