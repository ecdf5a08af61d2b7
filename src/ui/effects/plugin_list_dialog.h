#pragma once
#include <QDialog>

#include <string>
#include <vector>

#include "effect_host/link/plugin_info.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TPluginCatalog;

// "PLUGINLISTDIALOG" ("Plug-ins"): the catalog's plug-ins under "Recently
// used" and "All plug-ins", with name, maker, category and type (LV2 or
// LADSPA), narrowed by the search field as the user types. Plug-ins that
// cannot run here are greyed, with the reason beside them. While the
// catalog is still being scanned (at start, or again because the plug-in
// directories changed) the dialog says so and fills in when it is done. OK,
// or a double click, chooses the selected plug-in.
class TPluginListDialog : public QDialog {
    Q_OBJECT
public:
    TPluginListDialog(TPluginCatalog& catalog, std::vector<std::string> recent, QWidget* parent);

    // The plug-in chosen with OK.
    const TPluginInfo& Chosen() const { return plugins_[size_t(chosen_)]; }

    void accept() override;

private:
    void Fill();
    void ApplySearch();
    void UpdateButtons();
    QTreeWidgetItem* AddGroup(const QString& title);
    void AddRow(QTreeWidgetItem* group, size_t index);
    // The plug-in of the selected row, or −1.
    int Selected() const;

    TPluginCatalog& catalog_;
    std::vector<std::string> recent_;
    std::vector<TPluginInfo> plugins_;
    QLineEdit* search_;
    QTreeWidget* list_;
    QLabel* status_;
    QPushButton* ok_ = nullptr;
    QTimer* wait_;
    int chosen_ = -1;
};
