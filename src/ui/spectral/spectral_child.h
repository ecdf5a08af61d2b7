#pragma once
#include <QSize>
#include <QString>
#include <QWidget>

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
    // The spectral windows have no commands of their own.
    bool HandleCommand(TCommand command) override;

protected:
    // description: what the window shows, for assistive technology.
    TSpectralChild(const QString& title, const QString& description);

    // Adds the window to area as a shown, active MDI child of about size.
    void ShowIn(QMdiArea& area, QSize size);
};
