#pragma once
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "core/status_line.h"

class QPainter;

// A status line drawn in a widget's client area. The owner's paintEvent
// calls Paint; SetText repaints the text stretch at once, so progress shows
// while a long operation runs inside a command handler.
class TQtStatusLine : public TStatusLine {
public:
    explicit TQtStatusLine(QWidget* owner);

    // Stores the area (l, t)–(r, b); unless suspended, draws the sunken field
    // and the text at (l + 4, t + 1), clipped 4 pixels before the right end.
    void Paint(QPainter& painter, int l, int t, int r, int b);

    QRect Area() const { return area_; }
    // True while SetText repaints the owner for its own text.
    bool RepaintingText() const { return repaintingText_; }
    // The font of every status line: 14 pixels high, 5 pixels average width.
    static QFont MakeFont();

protected:
    void DrawText(const std::string& previous, const std::string& current) override;

private:
    QPalette Palette() const;
    void DrawTextOnly(QPainter& painter, const std::string& text) const;

    QPointer<QWidget> owner_;
    QFont font_;
    QRect area_;  // left, top, right, bottom as given to Paint (right and bottom exclusive)
    bool repaintingText_ = false;
};
