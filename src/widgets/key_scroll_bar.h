#pragma once
#include <QScrollBar>

// A horizontal scroll bar that, after scrolling by a key as any scroll bar
// does, passes the key on to its parent window.
class TKeyScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit TKeyScrollBar(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
