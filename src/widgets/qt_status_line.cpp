/*
 * Draws a text in a sunken field of an owner widget and refreshes just the text when it changes.
 * Paint records the area that DrawText later measures in, so a change before the first Paint draws
 * nothing. DrawText paints nothing itself: it has the owner repaint a strip at once.
 */
#include "qt_status_line.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "bevels.h"

TQtStatusLine::TQtStatusLine(QWidget* owner) : owner_(owner), font_(MakeFont()) {}

QFont TQtStatusLine::MakeFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // A cell 14 pixels high holds an em of about 12 pixels.
    font.setPixelSize(12);
    font.setStretch(90);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QPalette TQtStatusLine::Palette() const { return owner_ ? owner_->palette() : QPalette(); }

void TQtStatusLine::Paint(QPainter& painter, int l, int t, int r, int b) {
    // Stored even while suspended, as DrawText relies on it. Built from two corner points, so
    // right() and bottom() give back exactly r and b.
    area_ = QRect(QPoint(l, t), QPoint(r, b));
    if (Suspended()) return;
    DrawSunkenField(painter, Palette(), l, t, r, b);
    DrawTextOnly(painter, Text());
}

void TQtStatusLine::DrawTextOnly(QPainter& painter, const std::string& text) const {
    const int l = area_.left(), t = area_.top(), r = area_.right(), b = area_.bottom();
    painter.save();
    painter.setClipRect(QRect(l, t, std::max(0, r - 4 - l), std::max(0, b - t)), Qt::IntersectClip);
    painter.setFont(font_);
    painter.setPen(Palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font_);
    painter.drawText(l + 4, t + 1 + metrics.ascent(), QString::fromStdString(text));
    painter.restore();
}

void TQtStatusLine::DrawText(const std::string& previous, const std::string& current) {
    // Inside the owner's paintEvent (on screen or grabbed) the Paint that follows draws the text.
    if (!owner_ || owner_->testAttribute(Qt::WA_WState_InPaintEvent) || area_.isNull() || !owner_->isVisible())
        return;
    // Erase the old text's stretch and draw the new one over it.
    const QFontMetrics metrics(font_);
    const int l = area_.left(), t = area_.top(), r = area_.right();
    const int oldRight = std::min(l + 4 + metrics.horizontalAdvance(QString::fromStdString(previous)), r - 4);
    const int newRight = std::min(l + 4 + metrics.horizontalAdvance(QString::fromStdString(current)), r - 4);
    // The wider text decides, so a shorter one leaves no remains: with l = 10 and widths 50 before
    // and 30 now, the strip runs from 14 to 64.
    const int right = std::max(oldRight, newRight);
    if (right <= l + 4) return;
    // repaint() returns only after the owner has painted, so the flag is set during exactly that
    // painting.
    repaintingText_ = true;
    owner_->repaint(QRect(l + 4, t + 1, right - (l + 4), 14));
    repaintingText_ = false;
}
