#pragma once
#include <QAbstractButton>

// A two-state toolbar button without text, drawn in the classic look from
// its pictures: id + 1000 up, id + 3000 down, id + 7000 while being pressed;
// in the default look as a tool button of the style, on while down, with its
// glyph (id + 9000). A click flips the state; the keyboard focus then goes
// back to the parent window.
class TToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    enum TState : uint16_t { Up = 0, Down = 1 };

    TToggleButton(QWidget* parent, int id, int x, int y, int width, int height);
    int Id() const { return id_; }
    uint16_t GetState() const { return state_; }
    // Stores the state and repaints the button without erasing it.
    void SetState(uint16_t state);
    QSize sizeHint() const override { return size(); }
    // The picture shown now.
    int PictureId() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int id_;
    uint16_t state_ = Up;
};
