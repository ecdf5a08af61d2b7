#include "about_dialog.h"
#include "widgets/dialog_flags.h"

#include "widgets/picture.h"
#include "ui_about_dialog.h"

TAboutDialog::TAboutDialog(QWidget* parent) : QDialog(parent, kDialogFlags), ui_(std::make_unique<Ui::AboutDialog>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("ABOUTDIALOG"));
    connect(ui_->id1, &QPushButton::clicked, this, &QDialog::accept);
    ui_->id300->setPixmap(LoadPicture(kAboutPicture, QSize(358, 133), ui_->id300->devicePixelRatioF()));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TAboutDialog::~TAboutDialog() = default;
