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

// The keys of the commands: the ones today's desktops use first (the key
// the menu shows), then those of the classic accelerator table 100, which
// still work. Space (play or stop) and the keys that move the mark or view
// belong to the windows themselves. Ctrl+Shift+Z and Ctrl+Y are left free
// for a redo command.
QList<QKeySequence> CommandShortcuts(TCommand command);

// The menu bar's actions by command; each carries its command number as data().
struct TMenuActions {
    QHash<TCommand, QAction*> byCommand;
    std::vector<QMenu*> popups;
};
TMenuActions BuildFullMenu(QMenuBar& bar);
