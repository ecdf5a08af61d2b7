#include "recovery_dialog.h"
#include "widgets/dialog_flags.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TRecoveryDialog::TRecoveryDialog(const std::vector<TRecoveryRow>& rows, QWidget* parent)
    : QDialog(parent, kDialogFlags), list_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("RECOVERYDIALOG"));
    setWindowTitle(QStringLiteral("Recover Takes"));
    auto* body = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Tamsora stopped before these takes were saved. Check the ones to act on:"),
                             this);
    intro->setWordWrap(true);
    body->addWidget(intro);
    list_->setObjectName(QStringLiteral("takes"));
    list_->setColumnCount(5);
    list_->setHeaderLabels({QStringLiteral("Take"), QStringLiteral("Format"), QStringLiteral("Length"),
                            QStringLiteral("Last changed"), QStringLiteral("Note")});
    list_->setRootIsDecorated(false);
    list_->setAccessibleName(QStringLiteral("Takes to recover"));
    for (const TRecoveryRow& row : rows) {
        auto* item = new QTreeWidgetItem(
            list_, {Text(row.name), Text(row.format), Text(row.length), Text(row.when), Text(row.note)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
    }
    for (int c = 0; c < list_->columnCount(); ++c) list_->resizeColumnToContents(c);
    list_->setCurrentItem(list_->topLevelItem(0));
    list_->setMinimumWidth(std::min(list_->header()->length() + 24, 900));
    body->addWidget(list_, 1);
    auto* explain = new QLabel(QStringLiteral("Recover opens the checked takes again, as unsaved copies. "
                                              "Discard deletes the checked takes for good. "
                                              "Later keeps every take for the next start. "
                                              "Unchecked takes stay for the next start."),
                               this);
    explain->setObjectName(QStringLiteral("explain"));
    explain->setWordWrap(true);
    body->addWidget(explain);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const struct {
        const char* text;
        TChoice choice;
    } choices[] = {{"&Recover", kRecover}, {"&Discard", kDiscard}, {"&Later", kLater}};
    for (const auto& c : choices) {
        auto* button = new QPushButton(QString::fromLatin1(c.text), this);
        button->setObjectName(QString::fromLatin1(c.text + 1).toLower());
        button->setDefault(c.choice == kRecover);
        connect(button, &QPushButton::clicked, this, [this, choice = c.choice] { Choose(choice); });
        buttons->addWidget(button);
    }
    body->addLayout(buttons);
}

void TRecoveryDialog::Choose(TChoice choice) {
    choice_ = choice;
    if (choice == kLater) reject();
    else accept();
}

std::vector<bool> TRecoveryDialog::Checked() const {
    std::vector<bool> checked;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        checked.push_back(list_->topLevelItem(i)->checkState(0) == Qt::Checked);
    return checked;
}
