#include "key_scroll_bar.h"

#include <QKeyEvent>

#include "tool_button.h"

TKeyScrollBar::TKeyScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void TKeyScrollBar::keyPressEvent(QKeyEvent* event) {
    // Left and right step towards the take's start and end, whatever way
    // the bar's other controls run.
    if (event->key() == Qt::Key_Left) triggerAction(SliderSingleStepSub);
    else if (event->key() == Qt::Key_Right) triggerAction(SliderSingleStepAdd);
    else QScrollBar::keyPressEvent(event);
    ForwardKeyToParent(*this, *event);
}

void TKeyScrollBar::keyReleaseEvent(QKeyEvent* event) {
    QScrollBar::keyReleaseEvent(event);
    ForwardKeyToParent(*this, *event);
}
