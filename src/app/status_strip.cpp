/*
 * Paints the strip at the bottom of the frame and puts the idle text back on repaints that the
 * status line did not cause itself.
 */
#include "status_strip.h"

#include <QPainter>

#include "widgets/bevels.h"

TStatusStrip::TStatusStrip(QWidget* parent) : QWidget(parent), line_(this) {
    setFixedHeight(kHeight);
    // Qt no longer clears the background, so paintEvent must cover every pixel: at height 24 the
    // band fills rows 1 to 23 and the shadow line row 0.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("statusStrip"));
    setAccessibleName(QStringLiteral("Status line"));
    setAccessibleDescription(QStringLiteral("Help for the selected menu item, progress and the program's name"));
}

void TStatusStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width(), b = height();
    painter.fillRect(0, b - 23, w, 23, palette().window());
    DrawRaisedFrame(painter, palette(), 0, b - 23, w, b);
    // Every repaint ends with the idle text, except the status line's own.
    if (!line_.RepaintingText()) ShowIdleText();
    line_.Paint(painter, 3, b - 20, w - 3, b - 3);
    painter.fillRect(0, b - 24, w, 1, palette().color(QPalette::Shadow));
}
