#pragma once
#include <QHash>
#include <QKeySequence>
#include <QList>

#include <array>
#include <cstdint>
#include <vector>

#include "view/menu_table.h"

class QAction;
class QMenu;
class QMenuBar;

// Stands for a separator among a popup's items.
constexpr TCommand kMenuSeparator{};

// One popup of the frame's menu bar "FullMenu".
struct TPopupMenu {
    const char* title;
    std::vector<TCommand> items;
};
extern const std::array<TPopupMenu, 9> kFullMenu;
// Position of "&Window", below which the open MDI children are listed.
constexpr int kChildMenuPosition = 7;

// Accelerator table 100, plus the shortcuts of today's desktops that do not
// collide with it; the first key of each command is its own.
QList<QKeySequence> CommandShortcuts(TCommand command);

// The menu bar's actions by command; each carries its command number as data().
struct TMenuActions {
    QHash<TCommand, QAction*> byCommand;
    std::vector<QMenu*> popups;
};
TMenuActions BuildFullMenu(QMenuBar& bar);
