#include "window_commands.h"

#include "core/sample.h"
#include "core/sample_view.h"
#include "effects/effect_commands.h"
#include "effects/ui/effect_menu.h"
#include "sample_window.h"
#include "spectral/ui/spectral_commands.h"

namespace {

// An effect command of the window's menus, then the repaint it asks for.
bool RunEffectWindowCommand(TSampleWindow& window, uint16_t command) {
    if (!FindEffectCommand(command)) return false;
    TEffectUiResult out;
    if (!RunEffectMenuCommand(&window, command, window.Take(), window.UndoStore(), &window.InfoLine(), out))
        return true;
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
    return true;
}

}  // namespace

void InstallWindowCommands() {
    TSampleWindow::SetCommandHandler([](TSampleWindow& window, uint16_t command) {
        return RunSpectralCommand(window, command) || RunEffectWindowCommand(window, command);
    });
    TSampleWindow::SetMixDialog([](TSampleWindow& window, double& takeVolume, double& clipboardVolume) {
        return RunMixDialog(&window, takeVolume, clipboardVolume);
    });
}
