/*
 * Sizes a new MDI child, then places it by the number of windows before it; the child must already
 * be in the area's list, as one is subtracted for it.
 */
#include "mdi_placement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

void PlaceNewChild(QMdiArea& area, QMdiSubWindow& sub, QSize clientSize) {
    const QSize room = area.viewport()->size();
    const QMargins frame = sub.contentsMargins();
    QSize outer(clientSize.width() + frame.left() + frame.right(), clientSize.height() + frame.top() + frame.bottom());
    // The minimum size is applied last, so it wins over the room available.
    outer = outer.boundedTo(room).expandedTo(sub.minimumSize());
    sub.resize(outer);
    if (area.viewMode() == QMdiArea::TabbedView) return;

    QStyleOptionTitleBar option;
    option.initFrom(&sub);
    const int step = std::max(1, sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &sub));
    const int before = int(std::max<qsizetype>(area.subWindowList().size() - 1, 0));
    const int freeX = std::max(0, room.width() - outer.width());
    const int freeY = std::max(0, room.height() - outer.height());
    // Steps down the area until the next one would pass its bottom, then from the top again.
    const int rows = freeY / step + 1;
    // With step 30 and freeY 100 there are 4 rows, so the fifth window starts at the top again.
    const int k = before % rows;
    sub.move(std::min(k * step, freeX), k * step);
}
