/*
 * Paints picture buttons in the classic or the default look and hands their keys to the parent.
 * TToolButton picks the look anew at each paint; PaintStyledButton takes any QAbstractButton and
 * an "on" flag, so two-state buttons can share it. Key events bypass QAbstractButton altogether,
 * so Space does not press a focused button.
 */
#include "tool_button.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

#include "control_names.h"
#include "look.h"
#include "picture.h"

TToolButton::TToolButton(QWidget* parent, int id, int x, int y, int width, int height)
    : QAbstractButton(parent), id_(id) {
    setObjectName(ControlName(id));
    setGeometry(x, y, width, height);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void PaintStyledButton(QAbstractButton& button, QPainter& painter, const QString& glyphPath, bool on) {
    QStyleOptionToolButton option;
    option.initFrom(&button);
    option.subControls = QStyle::SC_ToolButton;
    option.activeSubControls = button.isDown() ? QStyle::SC_ToolButton : QStyle::SC_None;
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    option.state |= QStyle::State_AutoRaise;
    // Just one of the three states is set: held wins over on, and on over raised.
    if (button.isDown()) option.state |= QStyle::State_Sunken;
    else if (on) option.state |= QStyle::State_On;
    else option.state |= QStyle::State_Raised;
    button.style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, &button);
    // Only enabled or disabled counts, so the glyph keeps its colour when the window becomes
    // inactive.
    const QPalette::ColorGroup group = button.isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QSize size(button.width() - 2, button.height() - 2);
    painter.drawPixmap(1, 1, RenderSvgPicture(glyphPath, size, button.devicePixelRatioF(),
                                              button.palette().color(group, QPalette::ButtonText)));
    if (button.hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(&button);
        focus.rect = button.rect().adjusted(3, 3, -3, -3);
        button.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, &button);
    }
}

void TToolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!ClassicLook()) {
        PaintStyledButton(*this, painter, QStringLiteral(":/icons/%1.svg").arg(id_ + kGlyphOffset), false);
        return;
    }
    const QSize size(width() - 2, height() - 2);
    const qreal ratio = devicePixelRatioF();
    // The focused picture (id + 5000) where the button has one.
    QPixmap picture = !isDown() && hasFocus() ? LoadPicture(id_ + 5000, size, ratio) : QPixmap();
    // A null pixmap means pressed, unfocused or no focused picture; the normal or pressed picture
    // is then loaded instead.
    const bool focusPicture = !picture.isNull();
    if (!focusPicture) picture = LoadPicture(id_ + (isDown() ? 3000 : 1000), size, ratio);
    painter.drawPixmap(1, 1, picture);
    if (hasFocus() && !focusPicture) {
        // The focused look: a dotted frame inside the picture's bevel.
        QPen pen(Qt::black, 1, Qt::DotLine);
        painter.setPen(pen);
        // drawRect with a 1-pixel pen covers one pixel more than the width given: at width 30 the
        // frame runs from 4 to 25, leaving 4 pixels on either side.
        painter.drawRect(4, 4, width() - 9, height() - 9);
    }
}

void ForwardKeyToParent(QWidget& widget, QKeyEvent& event) {
    if (QWidget* parent = widget.parentWidget()) {
        // The parent gets a copy, so whether it accepts the key does not change the original
        // event, which stays accepted and is not passed up a second time.
        QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat(),
                       ushort(event.count()));
        QCoreApplication::sendEvent(parent, &copy);
    }
}

void TToolButton::keyPressEvent(QKeyEvent* event) { ForwardKeyToParent(*this, *event); }

void TToolButton::keyReleaseEvent(QKeyEvent* event) { ForwardKeyToParent(*this, *event); }
