#include "tool_button.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include "control_names.h"
#include "picture.h"

TToolButton::TToolButton(QWidget* parent, int id, int x, int y, int width, int height)
    : QAbstractButton(parent), id_(id) {
    setObjectName(ControlName(id));
    setGeometry(x, y, width, height);
    setFocusPolicy(Qt::StrongFocus);
}

void TToolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSize size(width() - 2, height() - 2);
    // The focused picture (id + 5000) where the button has one.
    QPixmap picture = !isDown() && hasFocus() ? LoadPicture(id_ + 5000, size) : QPixmap();
    const bool focusPicture = !picture.isNull();
    if (!focusPicture) picture = LoadPicture(id_ + (isDown() ? 3000 : 1000), size);
    painter.drawPixmap(1, 1, picture);
    if (hasFocus() && !focusPicture) {
        // The focused look: a dotted frame inside the picture's bevel.
        QPen pen(Qt::black, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(4, 4, width() - 9, height() - 9);
    }
}

void ForwardKeyToParent(QWidget& widget, QKeyEvent& event) {
    if (QWidget* parent = widget.parentWidget()) {
        QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat(),
                       ushort(event.count()));
        QCoreApplication::sendEvent(parent, &copy);
    }
}

void TToolButton::keyPressEvent(QKeyEvent* event) { ForwardKeyToParent(*this, *event); }

void TToolButton::keyReleaseEvent(QKeyEvent* event) { ForwardKeyToParent(*this, *event); }
