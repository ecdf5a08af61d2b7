#include "spectral_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "sample_window.h"
#include "view/settings.h"
#include "ui/spectral/spectrogram_window.h"
#include "ui/spectral/spectrum_window.h"

bool RunSpectralCommand(TSampleWindow& window, TCommand command) {
    if (command != TCommand::Spectrogram && command != TCommand::Spectrum) return false;
    auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) return true;
    if (command == TCommand::Spectrogram)
        TSpectrogramWindow::Open(*area, window.Take(), window.Parts().settings, window.windowTitle(), &window.InfoLine());
    else
        TSpectrumWindow::Open(*area, window.Take(), window.Parts().settings, window.windowTitle());
    return true;
}
