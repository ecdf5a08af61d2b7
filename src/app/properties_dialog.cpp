#include "properties_dialog.h"
#include "widgets/dialog_flags.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TPropertiesDialog::TPropertiesDialog(const TSoundTags& tags, const QString& fileName, QWidget* parent)
    : QDialog(parent, kDialogFlags) {
    setObjectName(QStringLiteral("PROPERTIESDIALOG"));
    setWindowTitle(fileName.isEmpty() ? QStringLiteral("Properties") : QStringLiteral("Properties of %1").arg(fileName));
    auto* form = new QFormLayout;
    for (const TTagFieldInfo& info : TagFields()) {
        auto* field = new QLineEdit(QString::fromStdString(tags.Get(info.field)), this);
        field->setObjectName(QString::fromLatin1(info.key));
        field->setMinimumWidth(320);
        form->addRow(QStringLiteral("%1:").arg(QString::fromLatin1(info.label)), field);
        fields_[size_t(info.field)] = field;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

TSoundTags TPropertiesDialog::Tags() const {
    TSoundTags tags;
    for (const TTagFieldInfo& info : TagFields()) tags.Set(info.field, fields_[size_t(info.field)]->text().toStdString());
    return tags;
}
