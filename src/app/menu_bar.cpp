#include "menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

const std::array<TPopupMenu, 9> kFullMenu = {{
    {"&File", {24329, 24332, 24333, 24334, 0, 101, 0, 24340}},
    {"&Edit", {24325, 0, 24320, 24321, 24322, 201, 24324, 24323, 0, 202, 203, 0, 206, 207, 0, 208, 209, 210}},
    {"&View", {301, 302, 303, 0, 304}},
    {"&Sound", {401, 402, 0, 403, 0, 404, 405}},
    {"Effe&cts", {501, 502, 503, 505, 506, 504, 508, 512, 0, 204, 205, 0, 509, 511}},
    {"S&pectral", {601, 602, 0, 510}},
    {"&Options", {701, 702, 703, 0, 704}},
    {"&Window", {24337, 24336, 24335, 24338}},
    {"&Help", {801, 803, 0, 805}},
}};

const TMenuCommand* FindMenuCommand(uint16_t command) {
    for (const TMenuCommand& row : kMenuTable)
        if (row.command == command) return &row;
    for (const TMenuCommand& row : kFreeCommands)
        if (row.command == command) return &row;
    return nullptr;
}

QList<QKeySequence> CommandShortcuts(uint16_t command) {
    switch (command) {
        case 24332: return {QKeySequence(Qt::CTRL | Qt::Key_O)};
        case 24329: return {QKeySequence(Qt::CTRL | Qt::Key_N)};
        case 24333: return {QKeySequence(Qt::CTRL | Qt::Key_S)};
        case 24320: return {QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_X)};
        case 24321: return {QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_C)};
        case 24322: return {QKeySequence(Qt::SHIFT | Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_V)};
        case 24324: return {QKeySequence(Qt::CTRL | Qt::Key_M)};
        case 24323: return {QKeySequence(Qt::CTRL | Qt::Key_Delete)};
        case 208: return {QKeySequence(Qt::CTRL | Qt::Key_A)};
        case 210: return {QKeySequence(Qt::CTRL | Qt::Key_Backspace)};
        case 304: return {QKeySequence(Qt::SHIFT | Qt::Key_Z)};
        case 401: return {QKeySequence(Qt::CTRL | Qt::Key_R)};
        case 24325: return {QKeySequence(Qt::ALT | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Z)};
        case 301: return {QKeySequence(Qt::SHIFT | Qt::Key_A)};
        case 801: return {QKeySequence(Qt::Key_F1)};
        case 24340: return {QKeySequence(Qt::ALT | Qt::Key_F4)};
        default: return {};
    }
}

TMenuActions BuildFullMenu(QMenuBar& bar) {
    TMenuActions actions;
    for (const TPopupMenu& popup : kFullMenu) {
        QMenu* menu = bar.addMenu(QString::fromLatin1(popup.title));
        actions.popups.push_back(menu);
        for (const uint16_t command : popup.items) {
            if (command == 0) {
                menu->addSeparator();
                continue;
            }
            const TMenuCommand* entry = FindMenuCommand(command);
            QAction* action = menu->addAction(QString::fromLatin1(entry->text));
            action->setData(command);
            action->setStatusTip(QString::fromLatin1(entry->help));
            action->setShortcuts(CommandShortcuts(command));
            // Keys reach the frame and its MDI children, not other windows.
            action->setShortcutContext(Qt::WindowShortcut);
            actions.byCommand.insert(command, action);
        }
    }
    return actions;
}
