#include "window_commands.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "view/menu_table.h"
#include "core/sample.h"
#include "view/sample_view.h"
#include "effects/effect_commands.h"
#include "effects/effect_list.h"
#include "ui/effects/effect_menu.h"
#include "live_analyzer.h"
#include "program_parts.h"
#include "sample_window.h"
#include "view/settings.h"
#include "ui/playlist/playlist_window.h"
#include "spectral_commands.h"

namespace {

// An effect command of the window's menus, then the repaint it asks for.
bool RunEffectWindowCommand(TSampleWindow& window, TCommand command) {
    if (!FindEffectCommand(command)) return false;
    TEffectUiResult out;
    const TProgramParts& parts = window.Parts();
    if (!RunEffectMenuCommand(&window, command, parts.effectSettings, parts.settings, parts.plugins, parts.devices,
                              window.Take(), window.UndoStore(), &window.InfoLine(), out)) {
        // A measurement's progress text goes, also when the dialog was cancelled.
        window.Apply({.statusTexts = true});
        return true;
    }
    TSampleView& view = window.View();
    TViewUpdate update;
    if (out.repaint == TEffectRepaint::Window) {
        ApplyViewRule(out.view, view.View(), window.Take().Length());
        update = view.RedrawAll();
        if (out.view == TEffectViewRule::TimeStretch) update |= view.UpdateScrollBar();
    } else {
        update = view.RedrawStretch(out.from, out.to);
    }
    update.statusTexts = true;
    window.Apply(update);
    window.ShowClipReport(out.clips.Text());
    return true;
}

// Closes a take's playlist window before the take's own window closes: the
// list refers to the take. A list that refuses to close keeps both open.
class TPlayListCloser : public QObject {
public:
    // The closer is a child of the sample window and goes with it. The list may be closed earlier
    // on its own; the QPointer then turns null and the filter lets everything through.
    TPlayListCloser(TSampleWindow& window, TPlayListWindow& list) : QObject(&window), list_(&list) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close || !list_) return false;
        // Closing the surrounding parent widget, where there is one, takes the frame away together
        // with the list.
        QWidget* frame = list_->parentWidget() ? list_->parentWidget() : list_.data();
        // Returning false passes the close event on, so the take's window closes after its list.
        // Otherwise the event is ignored and swallowed, and both stay.
        if (frame->close()) return false;
        event->ignore();
        return true;
    }

private:
    QPointer<TPlayListWindow> list_;
};

// New Playlist (404) and Open Playlist (405) of the window's take.
bool RunPlayListCommand(TSampleWindow& window, TCommand command) {
    if (command != TCommand::NewPlaylist && command != TCommand::OpenPlaylist) return false;
    auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || window.Take().HasPlaylistWindow()) return true;
    std::filesystem::path file;
    if (command == TCommand::OpenPlaylist) {
        file = TPlayListWindow::ChoosePlayListFile(&window);
        if (file.empty()) return true;
    }
    const TProgramParts& parts = window.Parts();
    if (TPlayListWindow* list = TPlayListWindow::Open(*area, window.Take(), window.Caption(false), parts.devices,
                                                      parts.settings.outputDevice, parts.playlistEvents, file)) {
        list->SetTimeFormat(parts.settings.TimeFormat());
        new TPlayListCloser(window, *list);
    }
    return true;
}

}  // namespace

bool TWindowCommands::Run(TSampleWindow& window, TCommand command) {
    return RunSpectralCommand(window, command) || RunEffectWindowCommand(window, command) ||
           RunPlayListCommand(window, command);
}

bool TWindowCommands::AskMixLevels(TSampleWindow& window, double& takeVolume, double& clipboardVolume) {
    return RunMixDialog(&window, window.Parts().effectSettings, takeVolume, clipboardVolume);
}

TSampleWindow::TLiveAnalyzer TWindowCommands::OpenAnalyzer(TSampleWindow& window, std::function<void()> closed) {
    return OpenLiveAnalyzer(window, std::move(closed));
}
