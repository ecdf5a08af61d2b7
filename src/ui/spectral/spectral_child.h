#pragma once
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

#include "widgets/frame_child.h"

class QMdiArea;
class QMdiSubWindow;

// What the spectrogram and spectrum windows share as MDI children: the light
// grey background, the minimum size of 300 × 200, the sample windows' icon,
// and window kind 2 (spectral) of the menu table while one is active.
class TSpectralChild : public QWidget, public TFrameChild {
    Q_OBJECT
public:
    TMenuInputs MenuInputs() const override;
    // The spectral windows have no commands of their own: those the menus
    // offer while one is active (New Playlist, Open Playlist) are the take's
    // and go to forward, once it is set.
    bool HandleCommand(TCommand command) override { return forward_ && forward_(command); }
    void ForwardTakeCommands(std::function<bool(TCommand)> forward) { forward_ = std::move(forward); }

protected:
    // description: what the window shows, for assistive technology.
    TSpectralChild(const QString& title, const QString& description);

    // Adds the window to area as a shown, active MDI child of about size.
    void ShowIn(QMdiArea& area, QSize size);

private:
    std::function<bool(TCommand)> forward_;
};
