/*
 * Paints the levels held by a meter object, which is kept by reference and so must outlive the
 * view. Scale marks, zone edges and bars all go through one logarithmic mapping and therefore line
 * up. Painting and mouse handling share the same geometry, so a clip box is clicked where it is
 * drawn.
 */
#include "level_meter_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/level_meter.h"
#include "qt_status_line.h"

namespace {

constexpr int kScaleMarks[] = {-60, -48, -36, -24, -18, -12, -6, -3, 0};

// The zones of a bar: green up to −18 dBFS, yellow to −6, red above.
struct TZone {
    double topDb;
    QColor colour;
};
// The limits must rise and end at 0, because each zone starts where the one before it ended.
const TZone kZones[] = {{-18, QColor(0, 170, 60)}, {-6, QColor(230, 200, 0)}, {0, QColor(220, 30, 30)}};

// The bar from x0 to x1 in the colours of the zones it crosses (lighter for the peak's part).
void FillZones(QPainter& painter, int x0, int x1, int top, int height, int width, bool light) {
    // Cuts the bar at the zone edges. With a width of 300 these lie at 210, 270 and 300, so a bar
    // from 0 to 240 is green up to 210 and yellow from there.
    int zoneStart = 0;
    for (const TZone& zone : kZones) {
        const int zoneEnd = TLevelMeterView::LevelX(std::pow(10.0, zone.topDb / 20.0), width);
        const int from = std::max(x0, zoneStart), to = std::min(x1, zoneEnd);
        if (to > from) painter.fillRect(from, top, to - from, height, light ? zone.colour.lighter(160) : zone.colour);
        zoneStart = zoneEnd;
    }
}

}  // namespace

TLevelMeterView::TLevelMeterView(TLevelMeter& meter, QWidget* parent) : QWidget(parent), meter_(meter) {
    setAccessibleName(QStringLiteral("Level meter"));
    setToolTip(QStringLiteral("Peak and RMS level per channel; a red box at the right: clipped, click to reset"));
}

int TLevelMeterView::HeightFor(int channels) {
    return kScaleHeight + std::max(channels, 1) * (kBarHeight + kBarGap);
}

int TLevelMeterView::LevelX(double level, int width) {
    const double db = TLevelMeter::Decibels(level);
    // The negated comparison also sends a NaN to 0. Above the floor the scale is linear in
    // decibels: −30 dB on a width of 300 gives 30 / 60 * 300 = 150, and levels over 0 dB stop at
    // the full width.
    if (!(db > kFloorDb)) return 0;
    return int(std::lround(std::min(1.0, (db - kFloorDb) / -kFloorDb) * width));
}

QRect TLevelMeterView::ClipRect(int channel) const {
    return {width() - kClipWidth, BarTop(channel), kClipWidth, kBarHeight};
}

void TLevelMeterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = BarWidth();
    QFont font = TQtStatusLine::MakeFont();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    for (int mark : kScaleMarks) {
        const int x = LevelX(std::pow(10.0, mark / 20.0), w);
        painter.drawLine(x, kScaleHeight - 3, x, kScaleHeight - 1);
        const QString text = QString::number(mark);
        const int half = painter.fontMetrics().horizontalAdvance(text) / 2;
        // Centres the text on its mark but keeps it inside the bar. The inner max keeps the upper
        // bound from falling below the lower one in a narrow window, which std::clamp does not
        // allow.
        painter.drawText(std::clamp(x - half, 0, std::max(0, w - 2 * half)), kScaleHeight - 4, text);
    }
    for (int c = 0; c < std::max(meter_.Channels(), 1); ++c) {
        // The loop runs once even without channels, so Level(0) is also asked for then.
        const TChannelLevel& level = meter_.Level(c);
        const int top = BarTop(c);
        painter.fillRect(0, top, w, kBarHeight, QColor(40, 40, 40));
        const int rmsX = LevelX(level.rms, w), peakX = LevelX(level.peak, w), holdX = LevelX(level.hold, w);
        FillZones(painter, rmsX, peakX, top + 2, kBarHeight - 4, w, true);
        FillZones(painter, 0, rmsX, top, kBarHeight, w, false);
        // The line lies left of holdX, so a hold at full scale still falls within the bar.
        if (holdX > 0) painter.fillRect(std::min(holdX, w) - 2, top, 2, kBarHeight, Qt::white);
        const QRect clip = ClipRect(c);
        painter.fillRect(clip, level.clipped ? QColor(230, 0, 0) : QColor(70, 0, 0));
    }
}

void TLevelMeterView::mousePressEvent(QMouseEvent* event) {
    for (int c = 0; c < std::max(meter_.Channels(), 1); ++c) {
        if (!ClipRect(c).contains(event->position().toPoint())) continue;
        meter_.ResetClip();
        update();
        emit clipReset();
        return;
    }
    QWidget::mousePressEvent(event);
}
