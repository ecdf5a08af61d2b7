#include "plugin_list_dialog.h"
#include "widgets/dialog_flags.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/control_names.h"
#include "effects/plugin_catalog.h"
#include "effects/plugin_search.h"

namespace {

enum TColumn { kName, kMaker, kCategory, kType, kNote, kColumns };

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TPluginListDialog::TPluginListDialog(TPluginCatalog& catalog, std::vector<std::string> recent, QWidget* parent)
    : QDialog(parent, kDialogFlags),
      catalog_(catalog),
      recent_(std::move(recent)),
      search_(new QLineEdit(this)),
      list_(new QTreeWidget(this)),
      status_(new QLabel(this)),
      wait_(new QTimer(this)) {
    setObjectName(QStringLiteral("PLUGINLISTDIALOG"));
    setWindowTitle(QStringLiteral("Plug-ins"));
    auto* body = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("&Search:"), this);
    searchLabel->setBuddy(search_);
    search_->setObjectName(QStringLiteral("search"));
    search_->setClearButtonEnabled(true);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_, 1);
    body->addLayout(searchRow);
    list_->setObjectName(QStringLiteral("plugins"));
    list_->setColumnCount(kColumns);
    list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Maker"), QStringLiteral("Category"),
                            QStringLiteral("Type"), QStringLiteral("Note")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setMinimumSize(720, 380);
    list_->header()->setStretchLastSection(true);
    body->addWidget(list_, 1);
    status_->setObjectName(QStringLiteral("status"));
    body->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(ControlName(1));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(ControlName(2));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    body->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(search_, &QLineEdit::textChanged, this, [this] { ApplySearch(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (Selected() >= 0) accept();
    });
    // Directories that changed since the list was made: scanned again meanwhile.
    if (catalog_.Ready() && catalog_.Stale()) catalog_.RefreshInBackground();
    if (catalog_.Ready()) {
        Fill();
    } else {
        status_->setText(QStringLiteral("Looking for plug-ins…"));
        connect(wait_, &QTimer::timeout, this, [this] {
            if (!catalog_.Ready()) return;
            wait_->stop();
            Fill();
        });
        wait_->start(50);
    }
    UpdateButtons();
}

QTreeWidgetItem* TPluginListDialog::AddGroup(const QString& title) {
    auto* group = new QTreeWidgetItem(list_, {title});
    group->setFlags(Qt::ItemIsEnabled);
    group->setFirstColumnSpanned(true);
    QFont bold = group->font(kName);
    bold.setBold(true);
    group->setFont(kName, bold);
    group->setExpanded(true);
    return group;
}

void TPluginListDialog::AddRow(QTreeWidgetItem* group, size_t index) {
    const TPluginInfo& p = plugins_[index];
    auto* row = new QTreeWidgetItem(group, {Text(p.name), Text(MakerName(p.maker)), Text(p.category),
                                            QString::fromLatin1(PluginKindName(p.kind)), Text(p.unavailable)});
    row->setData(kName, Qt::UserRole, qulonglong(index));
    row->setToolTip(kName, Text(p.id));
    // Greyed and not selectable, with the reason in the last column.
    if (!p.Available()) row->setFlags(Qt::NoItemFlags);
}

void TPluginListDialog::Fill() {
    plugins_ = ListedPlugins(catalog_.Plugins());
    list_->clear();
    const std::vector<size_t> recent = RecentIndexes(plugins_, recent_);
    if (!recent.empty()) {
        QTreeWidgetItem* group = AddGroup(QStringLiteral("Recently used"));
        for (const size_t index : recent) AddRow(group, index);
    }
    QTreeWidgetItem* all = AddGroup(QStringLiteral("All plug-ins"));
    for (size_t i = 0; i < plugins_.size(); ++i) AddRow(all, i);
    // Long names and makers are cut rather than push the type out of sight.
    const int widest[] = {280, 180, 130, 70};
    for (int c = kName; c < kNote; ++c) {
        list_->resizeColumnToContents(c);
        list_->setColumnWidth(c, std::min(list_->columnWidth(c) + 8, widest[c]));
    }
    ApplySearch();
}

void TPluginListDialog::ApplySearch() {
    const std::string search = search_->text().toStdString();
    int shown = 0;
    QTreeWidgetItem* first = nullptr;
    for (int g = 0; g < list_->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = list_->topLevelItem(g);
        int visible = 0;
        for (int r = 0; r < group->childCount(); ++r) {
            QTreeWidgetItem* row = group->child(r);
            const TPluginInfo& p = plugins_[size_t(row->data(kName, Qt::UserRole).toULongLong())];
            const bool match = MatchesSearch(p, search);
            row->setHidden(!match);
            visible += match;
            if (match && !first && p.Available()) first = row;
        }
        group->setHidden(visible == 0);
        if (g == list_->topLevelItemCount() - 1) shown = visible;
    }
    const QString error = Text(catalog_.Error());
    if (!error.isEmpty()) status_->setText(QStringLiteral("No plug-ins: ") + error);
    else status_->setText(QStringLiteral("%1 of %2 plug-ins").arg(shown).arg(plugins_.size()));
    const int selected = Selected();
    if (selected < 0 || !MatchesSearch(plugins_[size_t(selected)], search)) list_->setCurrentItem(first);
    UpdateButtons();
}

int TPluginListDialog::Selected() const {
    const QTreeWidgetItem* row = list_->currentItem();
    if (!row || !row->parent() || row->isHidden() || !row->isSelected()) return -1;
    const size_t index = size_t(row->data(kName, Qt::UserRole).toULongLong());
    return plugins_[index].Available() ? int(index) : -1;
}

void TPluginListDialog::UpdateButtons() { ok_->setEnabled(Selected() >= 0); }

void TPluginListDialog::accept() {
    chosen_ = Selected();
    if (chosen_ >= 0) QDialog::accept();
}
