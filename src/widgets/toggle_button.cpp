/*
 * Runs a two-state picture button whose state flips on each click and selects the picture or the
 * style's "on" face. The flip is the first handler of clicked, ahead of those the parent connects
 * later, so they read the new state.
 */
#include "toggle_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "control_names.h"
#include "look.h"
#include "picture.h"
#include "tool_button.h"

TToggleButton::TToggleButton(QWidget* parent, int id, int x, int y, int width, int height)
    : QAbstractButton(parent), id_(id) {
    setObjectName(ControlName(id));
    setGeometry(x, y, width, height);
    // Drawn over completely: no background erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Connected first, so the parent's handlers see the new state.
    connect(this, &QAbstractButton::clicked, this, [this] { state_ = state_ == Down ? Up : Down; });
}

int TToggleButton::PictureId() const {
    // Being pressed overrides the state: id 100 shows 7100 while held, then 3100 or 1100.
    if (isDown()) return id_ + 7000;
    return id_ + (state_ == Down ? 3000 : 1000);
}

void TToggleButton::SetState(uint16_t state) {
    state_ = state;
    repaint();
}

void TToggleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    if (!ClassicLook()) {
        PaintStyledButton(*this, painter, QStringLiteral(":/icons/%1.svg").arg(id_ + kGlyphOffset), state_ == Down);
        return;
    }
    painter.drawPixmap(1, 1, LoadPicture(PictureId(), QSize(width() - 2, height() - 2), devicePixelRatioF()));
}

void TToggleButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base class emits clicked in here, so the state has flipped and the handlers have run
    // before the focus moves.
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && parentWidget()) parentWidget()->setFocus();
}
