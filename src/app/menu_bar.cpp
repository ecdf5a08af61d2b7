#include "menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using C = TCommand;

const std::array<TPopupMenu, 9> kFullMenu = {{
    {"&File", {C::New, C::Open, C::Close, C::Save, C::SaveAs, kMenuSeparator, C::Export, C::Properties, kMenuSeparator, C::Exit}},
    {"&Edit", {C::Undo, C::Redo, C::History, kMenuSeparator, C::Cut, C::Copy, C::Paste, C::Mix, C::Mute, C::Delete, kMenuSeparator, C::CopyToFile, C::PasteFromFile, kMenuSeparator, C::Volume, C::DcOffset, kMenuSeparator, C::MarkAll, C::MarkView, C::MarkPrevious}},
    {"&View", {C::ViewAll, C::ViewMarked, C::ViewPrevious, kMenuSeparator, C::Zoom, C::ZoomIn, C::ZoomOut}},
    {"&Sound", {C::Record, C::Play, C::MonitorInput, kMenuSeparator, C::Stop, kMenuSeparator, C::NewPlaylist, C::OpenPlaylist}},
    {"Effe&cts", {C::Compressor, C::Echo, C::Reverb, C::Flanger, C::Chorus, C::Reverse, C::ExternalEffect, C::Plugins, kMenuSeparator, C::Transpose, C::TimeStretch, kMenuSeparator, C::StereoEnhance, C::Fade, kMenuSeparator, C::Normalize, C::NormalizeLoudness}},
    {"S&pectral", {C::Spectrogram, C::Spectrum, kMenuSeparator, C::Equalizer}},
    {"&Options", {C::DeviceSettings, C::Preferences, C::Directories, kMenuSeparator, C::SpectrogramOptions}},
    {"&Window", {C::Cascade, C::Tile, C::CloseAll}},
    {"&Help", {C::HelpIndex, C::HelpOnHelp, kMenuSeparator, C::About}},
}};

QList<QKeySequence> CommandShortcuts(TCommand command) {
    switch (command) {
        case C::Open: return {QKeySequence(Qt::CTRL | Qt::Key_O)};
        case C::New: return {QKeySequence(Qt::CTRL | Qt::Key_N)};
        case C::Save: return {QKeySequence(Qt::CTRL | Qt::Key_S)};
        case C::SaveAs: return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
        case C::Close: return {QKeySequence(Qt::CTRL | Qt::Key_W)};
        case C::Cut: return {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)};
        case C::Copy: return {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)};
        case C::Paste: return {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)};
        case C::Mute: return {QKeySequence(Qt::CTRL | Qt::Key_M)};
        case C::Delete: return {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Delete)};
        case C::MarkAll: return {QKeySequence(Qt::CTRL | Qt::Key_A)};
        case C::MarkPrevious: return {QKeySequence(Qt::CTRL | Qt::Key_Backspace)};
        case C::Zoom: return {QKeySequence(Qt::SHIFT | Qt::Key_Z)};
        case C::Record: return {QKeySequence(Qt::CTRL | Qt::Key_R)};
        case C::Undo: return {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)};
        case C::Redo: return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
        case C::ViewAll: return {QKeySequence(Qt::SHIFT | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_0)};
        case C::ZoomIn: return {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)};
        case C::ZoomOut: return {QKeySequence(Qt::CTRL | Qt::Key_Minus)};
        case C::HelpIndex: return {QKeySequence(Qt::Key_F1)};
        case C::Exit: return {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::ALT | Qt::Key_F4)};
        default: return {};
    }
}

TMenuActions BuildFullMenu(QMenuBar& bar) {
    TMenuActions actions;
    for (const TPopupMenu& popup : kFullMenu) {
        QMenu* menu = bar.addMenu(QString::fromLatin1(popup.title));
        actions.popups.push_back(menu);
        for (const TCommand command : popup.items) {
            if (command == kMenuSeparator) {
                menu->addSeparator();
                continue;
            }
            // Each command in kFullMenu needs an entry that FindMenuCommand can find, since its
            // text and help are read at once.
            const TMenuCommand* entry = FindMenuCommand(command);
            QAction* action = menu->addAction(QString::fromLatin1(entry->text));
            action->setData(uint16_t(command));
            action->setStatusTip(QString::fromLatin1(entry->help));
            action->setShortcuts(CommandShortcuts(command));
            // Keys reach the frame and its MDI children, not other windows.
            action->setShortcutContext(Qt::WindowShortcut);
            // The history's records are listed when the submenu opens.
            if (command == C::History) action->setMenu(new QMenu(menu));
            // The hash keeps one action per command, so a command listed in two popups would be
            // found only by its later action.
            actions.byCommand.insert(command, action);
        }
    }
    return actions;
}
