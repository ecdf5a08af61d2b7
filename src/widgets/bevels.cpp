/*
 * Paints 3D edges as one-pixel filled rectangles, with colours from palette roles. The frame
 * functions pass corner lists to one polyline helper, and the order of their calls matters because
 * later lines and fills cover earlier ones.
 */
#include "bevels.h"

#include <QPainter>
#include <QPalette>
#include <QPoint>

#include <algorithm>
#include <initializer_list>

namespace {

// An axis-parallel polyline; every segment leaves out its end point.
void Polyline(QPainter& painter, const QColor& colour, std::initializer_list<QPoint> points) {
    // The end point a segment leaves out is painted as the start of the next, so only the list's
    // last point stays unpainted. From x = 5 to x = 2, last is 3 and columns 3 to 5 are filled.
    const QPoint* from = points.begin();
    for (const QPoint* to = from + 1; to != points.end(); from = to, ++to) {
        if (from->y() == to->y()) {
            const int step = to->x() > from->x() ? 1 : -1;
            const int last = to->x() - step;
            const int x0 = std::min(from->x(), last), x1 = std::max(from->x(), last);
            // Two equal points would otherwise give last = x + 1 and a rectangle two pixels wide.
            if (to->x() != from->x()) painter.fillRect(x0, from->y(), x1 - x0 + 1, 1, colour);
        } else {
            const int step = to->y() > from->y() ? 1 : -1;
            const int last = to->y() - step;
            const int y0 = std::min(from->y(), last), y1 = std::max(from->y(), last);
            painter.fillRect(from->x(), y0, 1, y1 - y0 + 1, colour);
        }
    }
}

void FillRect(QPainter& painter, int l, int t, int r, int b, const QColor& colour) {
    if (r > l && b > t) painter.fillRect(l, t, r - l, b - t, colour);
}

}  // namespace

void DrawChannelFrame(QPainter& painter, const QPalette& palette, int l, int t, int r, int b) {
    const QColor shadow = palette.color(QPalette::Mid);
    Polyline(painter, shadow, {{r + 2, t - 2}, {l - 2, t - 2}, {l - 2, b + 2}});
    Polyline(painter, shadow, {{r + 3, t - 3}, {l - 3, t - 3}, {l - 3, b + 3}});
    Polyline(painter, palette.color(QPalette::Light), {{l - 2, b + 2}, {r + 2, b + 2}, {r + 2, t - 2}});
    // The box with its outline: (l − 1, t − 1) to (r, b) inclusive.
    FillRect(painter, l - 1, t - 1, r + 1, b + 1, palette.color(QPalette::Shadow));
    // One pixel smaller on each side, so the fill before it remains as the outline: with l = 10
    // and r = 20, columns 9 and 20 stay in the Shadow colour.
    FillRect(painter, l, t, r, b, palette.color(QPalette::Base));
}

void DrawSunkenField(QPainter& painter, const QPalette& palette, int l, int t, int r, int b) {
    FillRect(painter, l, t, r + 1, b + 1, palette.color(QPalette::Window));
    // Each line starts at the corner the other leaves out: top right stays Dark, bottom left
    // becomes Light.
    Polyline(painter, palette.color(QPalette::Dark), {{r - 1, t}, {l, t}, {l, b - 1}});
    Polyline(painter, palette.color(QPalette::Light), {{l, b - 1}, {r - 1, b - 1}, {r - 1, t}});
}

void DrawRaisedFrame(QPainter& painter, const QPalette& palette, int l, int t, int r, int b) {
    Polyline(painter, palette.color(QPalette::Dark), {{l, b - 1}, {r - 1, b - 1}, {r - 1, t}});
    Polyline(painter, palette.color(QPalette::Light), {{r - 1, t}, {l, t}, {l, b - 1}});
}
