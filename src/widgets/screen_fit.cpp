/*
 * Keeps windows within the usable part of their screen and finds places for windows beside others.
 * An application-wide event filter catches each window's Show event and passes the window to
 * FitToScreen. That moves the contents into a scroll area if their minimum is too large, then
 * shrinks and shifts the geometry through FitInto. PlaceBeside uses FitInto as well, to test its
 * candidate places.
 */
#include "screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// Set on a window whose contents were moved into a scroll area.
const char kScrolled[] = "tamsoraScrolledToFit";

}  // namespace

QMargins WindowFrameMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

namespace {

// Moves the window's layout with its widgets into a scroll area that fills
// the window, so the window can become smaller than the layout allows.
void ScrollContents(QWidget& window) {
    QLayout* layout = window.layout();
    // The property makes this a one-time step: a window shown again is not wrapped in a second
    // scroll area.
    if (!layout || window.property(kScrolled).toBool()) return;
    auto* contents = new QWidget;
    // Takes the layout from the window, and its widgets with it.
    contents->setLayout(layout);
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName(QStringLiteral("screenFitScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(contents);
    scroll->horizontalScrollBar()->setAccessibleName(QStringLiteral("Scroll sideways"));
    scroll->horizontalScrollBar()->setAccessibleDescription(QStringLiteral("Shows the parts of the window that do not fit"));
    scroll->verticalScrollBar()->setAccessibleName(QStringLiteral("Scroll up and down"));
    scroll->verticalScrollBar()->setAccessibleDescription(QStringLiteral("Shows the parts of the window that do not fit"));
    // Possible only now that contents has taken the old layout, since a widget accepts no second
    // one.
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    window.setProperty(kScrolled, true);
}

}  // namespace

QRect FitInto(const QRect& geometry, const QRect& available, const QMargins& frame) {
    const QRect room = available.marginsRemoved(frame);
    QRect fitted(geometry.topLeft(), geometry.size().boundedTo(room.size()));
    // The + 1 is there because QRect::right() is the last pixel inside: in a room from 0 to 1919,
    // a window 800 wide at 1500 moves to 1120. The std::max keeps the bounds of the clamp in order
    // when the room is empty.
    fitted.moveLeft(std::clamp(fitted.left(), room.left(), std::max(room.left(), room.right() - fitted.width() + 1)));
    fitted.moveTop(std::clamp(fitted.top(), room.top(), std::max(room.top(), room.bottom() - fitted.height() + 1)));
    return fitted;
}

QPoint PlaceBeside(const QRect& anchor, QSize size, const QRect& available) {
    const QPoint candidates[] = {
        {anchor.right() + 1, anchor.top()},
        {anchor.left() - size.width(), anchor.top()},
        {anchor.left(), anchor.bottom() + 1},
        {anchor.left(), anchor.top() - size.height()},
    };
    QPoint best;
    qint64 bestCover = -1;
    for (const QPoint& candidate : candidates) {
        // Measured after fitting, because moving a candidate inside the screen can push it back
        // over the anchor.
        const QRect place = FitInto(QRect(candidate, size), available);
        const QRect covered = place.intersected(anchor);
        const qint64 cover = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        // Strictly less, so the earlier candidate wins a tie; -1 lets the first one in.
        if (bestCover < 0 || cover < bestCover) {
            best = place.topLeft();
            bestCover = cover;
        }
        if (cover == 0) break;
    }
    return best;
}

void FitToScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = WindowFrameMargins(window);
    const QSize room = available.marginsRemoved(frame).size();
    const QSize needed = window.minimumSizeHint().expandedTo(window.minimumSize());
    if (needed.width() > room.width() || needed.height() > room.height()) {
        ScrollContents(window);
        // An explicit minimum larger than the room would otherwise keep setGeometry from shrinking
        // the window.
        window.setMinimumSize(window.minimumSize().boundedTo(room));
    }
    const QRect fitted = FitInto(window.geometry(), available, frame);
    if (fitted != window.geometry()) window.setGeometry(fitted);
}

TScreenFit::TScreenFit() { qApp->installEventFilter(this); }

TScreenFit::~TScreenFit() {
    // The application object may already be gone when the filter is destroyed.
    if (qApp) qApp->removeEventFilter(this);
}

bool TScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
            FitToScreen(*widget);
    }
    return QObject::eventFilter(watched, event);
}
