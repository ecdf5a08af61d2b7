#pragma once
#include "widgets/tool_button.h"

// A 32 × 20 button of the playlist window, drawn in the classic look from its
// own pictures: id + 1000 up, id + 3000 held down, id + 4000 with the keyboard
// focus; in the default look as a tool button of the style with its glyph
// (id + 9000).
// Keys go on to the window, as with every tool button.
class TPlayListButton : public TToolButton {
    Q_OBJECT
public:
    TPlayListButton(QWidget* parent, int id, int x, int y);

    static constexpr int kWidth = 32;
    static constexpr int kHeight = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The picture of this number from resources/icons/playlist at its own size,
// for a screen of ratio physical pixels per logical one; an empty pixmap when
// there is none.
QPixmap LoadPlayListPicture(int number, qreal ratio = 1.0);
