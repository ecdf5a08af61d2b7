#include "qt_draw_sink.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>

#include "bevels.h"
#include "qt_status_line.h"

// INT_MAX and INT_MIN stand for an empty range: the first Touch replaces both, and without one
// TakeDrawn returns a left beyond its right.
TQtDrawSink::TQtDrawSink(QPainter& painter, const QPalette& palette)
    : painter_(painter), palette_(palette), font_(Font()), drawnLeft_(INT_MAX), drawnRight_(INT_MIN) {}

QColor TQtDrawSink::PenColour(TPen pen) const {
    switch (pen) {
        case TPen::Grey: return palette_.color(QPalette::Dark);
        case TPen::White: return palette_.color(QPalette::Light);
        case TPen::Clip: return QColor(QRgb(kClipRed));
        case TPen::Black: break;
    }
    return palette_.color(QPalette::WindowText);
}

QFont TQtDrawSink::Font() { return TQtStatusLine::MakeFont(); }

void TQtDrawSink::Touch(int x0, int x1) {
    drawnLeft_ = std::min(drawnLeft_, std::min(x0, x1));
    // The right bound is exclusive and the arguments may come in either order: Touch(5, 2) gives 2
    // to 6.
    drawnRight_ = std::max(drawnRight_, std::max(x0, x1) + 1);
}

TQtDrawSink::TColumns TQtDrawSink::TakeDrawn() {
    const TColumns columns{drawnLeft_, drawnRight_};
    drawnLeft_ = INT_MAX;
    drawnRight_ = INT_MIN;
    return columns;
}

void TQtDrawSink::Line(int x0, int y0, int x1, int y1, TPen pen) {
    const QColor colour = PenColour(pen);
    Touch(x0, x1);
    // Axis-parallel lines, the waveform's columns and the ruler's ticks,
    // cover exactly the pixels from the start up to the end point.
    if (x0 == x1) {
        if (y0 == y1) return;
        // The start row is painted in both directions: from 2 to 5 fills rows 2 to 4, from 5 to 2
        // fills rows 3 to 5.
        const int top = std::min(y0, y1 + (y1 < y0 ? 1 : 0)), bottom = std::max(y0 + 1, y1);
        painter_.fillRect(x0, top, 1, bottom - top, colour);
        return;
    }
    if (y0 == y1) {
        const int left = std::min(x0, x1 + (x1 < x0 ? 1 : 0)), right = std::max(x0 + 1, x1);
        painter_.fillRect(left, y0, right - left, 1, colour);
        return;
    }
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 is a cosmetic pen, one pixel wide under any scaling.
    painter_.setPen(QPen(colour, 0));
    painter_.drawLine(x0, y0, x1, y1);
    painter_.restore();
}

void TQtDrawSink::FillRect(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    // Touch takes its last column inclusively, whereas right is exclusive.
    Touch(left, right - 1);
    painter_.fillRect(left, top, right - left, bottom - top, palette_.color(QPalette::Window));
}

int TQtDrawSink::TextWidth(const std::string& text) {
    return QFontMetrics(font_).horizontalAdvance(QString::fromStdString(text));
}

void TQtDrawSink::Text(int x, int y, const std::string& text, TTextAlign align, bool rotated) {
    const QString string = QString::fromStdString(text);
    const QFontMetrics metrics(font_);
    const int width = metrics.horizontalAdvance(string);
    // For a width of 40 the text moves back by 20 when centred, by 40 when right-aligned and
    // otherwise not at all.
    const int offset = align == TTextAlign::CentreTop ? width / 2 : align == TTextAlign::RightTop ? width : 0;
    painter_.save();
    painter_.setFont(font_);
    painter_.setPen(palette_.color(QPalette::WindowText));
    if (rotated) {
        // Upward text: its top faces left, its start lies at (x, y).
        painter_.translate(x, y);
        painter_.rotate(-90);
        // After the rotation x runs up the screen and y to the right, so −offset shifts the start
        // downwards and the ascent puts the baseline right of x. The touched columns therefore
        // span the font's height, not the text's width.
        painter_.drawText(-offset, metrics.ascent(), string);
        Touch(x, x + metrics.height());
    } else {
        painter_.drawText(x - offset, y + metrics.ascent(), string);
        Touch(x - offset, x - offset + width);
    }
    painter_.restore();
}
