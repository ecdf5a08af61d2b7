#include "spectral_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "sample_window.h"
#include "view/settings.h"
#include "ui/spectral/spectrogram_window.h"
#include "ui/spectral/spectrum_window.h"

bool RunSpectralCommand(TSampleWindow& window, TCommand command) {
    if (command != TCommand::Spectrogram && command != TCommand::Spectrum) return false;
    auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) return true;
    TSpectralChild* child =
        command == TCommand::Spectrogram
            ? static_cast<TSpectralChild*>(TSpectrogramWindow::Open(*area, window.Take(), window.Parts().settings,
                                                                    window.Caption(false), &window.InfoLine()))
            : TSpectrumWindow::Open(*area, window.Take(), window.Parts().settings, window.Caption(false));
    if (child)
        child->ForwardTakeCommands([sample = QPointer<TSampleWindow>(&window)](TCommand forwarded) {
            return sample && sample->HandleCommand(forwarded);
        });
    return true;
}
