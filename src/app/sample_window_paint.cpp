#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "widgets/bevels.h"
#include "widgets/look.h"
#include "core/app_context.h"
#include "core/sample.h"
#include "view/settings.h"
#include "widgets/qt_draw_sink.h"
#include "sample_window.h"

// The waveform and ruler are drawn into a layer image: from the display cache
// at once, or by the waveform computation, which gives way to other events
// and so runs from the event loop, never inside a paint event. paintEvent
// puts together the channel frames, the layer, the mark highlight, the drag
// lines, the play cursor and the status row.

void TSampleWindow::MarkLayerDirty(int left, int right) {
    if (right <= left) return;
    if (layerDirty_) layerDirty_ = std::pair{std::min(layerDirty_->first, left), std::max(layerDirty_->second, right)};
    else layerDirty_ = std::pair{left, right};
}

void TSampleWindow::ScheduleWaveform() {
    if (waveformScheduled_) return;
    waveformScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        waveformScheduled_ = false;
        ComputeWaveformNow();
    });
}

void TSampleWindow::ComputeWaveformNow() {
    if (!layerDirty_ || view_.Display().computing || closePending_) return;
    TOperation operation(*this);
    if (!view_.ShowsSound() || layer_.deviceIndependentSize() != QSizeF(size())) {
        layerDirty_.reset();
        return;
    }
    // An abandoned computation starts again over the whole view.
    const auto [left, right] = view_.Display().redrawAll ? std::pair{0, width()} : *layerDirty_;
    layerDirty_.reset();
    repaintDuringComputation_ = false;
    if (take_->Activity() == kActivityIdle) status_[kInfo].SetText("Painting");

    QPainter painter(&layer_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(left, 0, right - left, view_.WaveformBottom(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    TQtDrawSink sink(painter, palette());
    sink.repaintRequested = [this, &sink] {
        const TQtDrawSink::TColumns drawn = sink.TakeDrawn();
        if (drawn.left < drawn.right) update(drawn.left, 0, drawn.right - drawn.left, view_.WaveformBottom());
        return repaintDuringComputation_;
    };
    sink.invalidate = [this](int, int, int, int) {
        MarkLayerDirty(0, width());
        update();
    };
    const bool opened = view_.PaintWaveform(sink, left, right);
    painter.end();
    update(0, 0, width(), view_.WaveformBottom());
    if (!opened) {
        // The take's data file cannot be opened: the window goes without asking.
        closeConfirmed_ = true;
        CloseWhenIdle();
        return;
    }
    ShowStatusTexts();
    parts_.services.TakeStateChanged();
}

void TSampleWindow::RedrawLayerFromCache() {
    layerDirty_.reset();
    layer_.fill(Qt::transparent);
    QPainter painter(&layer_);
    TQtDrawSink sink(painter, palette());
    if (!view_.PaintWaveform(sink, 0, width())) {
        closeConfirmed_ = true;
        QTimer::singleShot(0, this, [this] { CloseWhenIdle(); });
    }
}

void TSampleWindow::paintEvent(QPaintEvent*) {
    if (!valid_) return;
    if (laidOutRuler_ != parts_.settings.timeRuler || laidOutTimes_ != parts_.settings.TimeFormat()) {
        laidOutRuler_ = parts_.settings.timeRuler;
        laidOutTimes_ = parts_.settings.TimeFormat();
        Layout();
        MarkLayerDirty(0, width());
        ShowStatusTexts();
    }
    QPainter painter(this);
    const int channels = std::max<int>(take_->Format().channels, 1);
    for (int c = 0; c < channels; ++c) {
        const TRect frame = view_.ChannelFrame(c);
        DrawChannelFrame(painter, palette(), frame.left, frame.top, frame.right, frame.bottom);
    }
    if (view_.ShowsSound()) {
        // The computation draws into the layer until it has given up. The
        // layer has the screen's pixels, so lines stay sharp when scaled.
        if (layer_.deviceIndependentSize() != QSizeF(size()) && !view_.Display().computing) {
            const qreal ratio = devicePixelRatioF();
            layer_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            layer_.setDevicePixelRatio(ratio);
            layer_.fill(Qt::transparent);
            MarkLayerDirty(0, width());
        }
        if (layerDirty_ && !view_.Display().computing) {
            if (view_.WaveformStale()) ScheduleWaveform();
            else RedrawLayerFromCache();
        }
        if (!ClassicLook()) PaintMarkBehindLayer(painter);
        painter.drawImage(0, 0, layer_);
        if (!ClassicLook()) PaintMarkOverLayer(painter);
        PaintOverlay(painter);
    }
    const QFontMetrics metrics(TQtStatusLine::MakeFont());
    const TStatusRow row = view_.StatusRow(metrics.horizontalAdvance(QStringLiteral("Markers")),
                                           metrics.horizontalAdvance(QStringLiteral("00:00:00:00 - 00:00:00:00")));
    const TSpan spans[kLineCount] = {row.markLabel, row.markText, row.viewLabel, row.viewText, row.info};
    for (int line = 0; line < kLineCount; ++line)
        status_[line].Paint(painter, spans[line].from, row.y, spans[line].to, row.y + TStatusRow::kHeight - 1);
}

void TSampleWindow::InvertLine(QPainter& painter, int x, bool allChannels) {
    if (!view_.LineVisible(x)) return;
    const int channels = std::max<int>(take_->Format().channels, 1);
    for (int c = 0; c < channels; ++c)
        if (allChannels || view_.ChannelSelected(c)) painter.fillRect(x, view_.ChannelTop(c), 1, view_.ChannelHeight(), Qt::black);
}

// In the default look the mark is the palette's Highlight behind the
// waveform, which shows in HighlightedText there.
void TSampleWindow::PaintMarkBehindLayer(QPainter& painter) {
    if (!view_.MarkersVisible()) return;
    for (int c = 0; c < std::max<int>(take_->Format().channels, 1); ++c) {
        const TRect r = view_.HighlightRect(c);
        if (r.right > r.left) painter.fillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, palette().highlight());
    }
}

void TSampleWindow::PaintMarkOverLayer(QPainter& painter) {
    if (!view_.MarkersVisible()) return;
    for (int c = 0; c < std::max<int>(take_->Format().channels, 1); ++c) {
        const TRect r = view_.HighlightRect(c);
        if (r.right <= r.left) continue;
        const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
        const qreal ratio = layer_.devicePixelRatio();
        QImage part = layer_.copy(QRect(area.topLeft() * ratio, area.size() * ratio));
        part.setDevicePixelRatio(ratio);
        QPainter tint(&part);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRect(QPoint(0, 0), area.size()), palette().highlightedText());
        tint.end();
        painter.drawImage(area.topLeft(), part);
    }
}

void TSampleWindow::PaintOverlay(QPainter& painter) {
    painter.save();
    // The classic highlight is the light-grey brush in exclusive-or: white
    // turns dark grey and black light grey.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (ClassicLook() && view_.MarkersVisible()) {
        for (int c = 0; c < std::max<int>(take_->Format().channels, 1); ++c) {
            const TRect r = view_.HighlightRect(c);
            if (r.right > r.left) painter.fillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, QColor(QRgb(kLightGrey)));
        }
    }
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // Drag lines invert, so a line drawn twice at one place is gone.
    if (view_.Dragging()) {
        if (view_.AnchorX() >= 0) InvertLine(painter, view_.AnchorX(), false);
        InvertLine(painter, view_.LastX(), false);
    }
    if (const int x = view_.PlayCursorX(); x >= 0) InvertLine(painter, x, false);
    painter.restore();
}
