#pragma once
#include <QObject>
#include <QRect>

class QWidget;

// The place of a window of this size inside the available area: at most
// as large, moved in where it reaches out. frame: the decorations around
// the window (title bar and borders), which must fit as well.
QRect FitInto(const QRect& geometry, const QRect& available, const QMargins& frame = {});

// Where a window of size goes beside anchor (both in screen pixels) without
// covering it: right of it, else left, else below, else above, inside the
// available area; where none of these is free, the place that covers the
// least of it.
QPoint PlaceBeside(const QRect& anchor, QSize size, const QRect& available);

// The decorations a window manager draws around a top-level window; none
// known before the window was first shown.
QMargins WindowFrameMargins(const QWidget& window);

// Keeps a top-level window inside the available geometry of its screen
// (the screen less panels and docks): a window larger than it shrinks, one
// whose layout cannot shrink that far gets its contents in a scroll area,
// and any part outside is moved in.
void FitToScreen(QWidget& window);

// Fits every top-level window of the program to its screen as it is shown
// (dialogs, message boxes, tool windows). One instance, installed on the
// application for the program's run.
class TScreenFit : public QObject {
    Q_OBJECT
public:
    TScreenFit();
    ~TScreenFit() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
