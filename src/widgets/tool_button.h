#pragma once
#include <QAbstractButton>

// A toolbar push button without text. In the classic look it is drawn from
// its pictures: id + 1000 normal, id + 3000 pressed, id + 5000 focused (where
// there is one; else the normal picture with a dotted frame). In the default
// look the style draws a tool-button face and the glyph (id + 9000) shows in
// the palette's button text. Keys go on to the parent window, so its Space,
// Escape, Home and End work while a button has the focus.
class TToolButton : public QAbstractButton {
    Q_OBJECT
public:
    TToolButton(QWidget* parent, int id, int x, int y, int width, int height);
    int Id() const { return id_; }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    int id_;
};

// Sends a key event on to the widget's parent unchanged.
void ForwardKeyToParent(QWidget& widget, QKeyEvent& event);

// The default look of a picture button: the style's tool-button face (raised
// under the pointer, sunken while held or on) with the glyph picture in the
// middle and the style's focus frame.
void PaintStyledButton(QAbstractButton& button, QPainter& painter, const QString& glyphPath, bool on);
