#include "spectrogram_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <memory>

#include "widgets/bevels.h"
#include "widgets/qt_draw_sink.h"
#include "widgets/qt_status_line.h"
#include "view/axis_scale.h"
#include "core/sample.h"
#include "view/settings.h"
#include "view/time_ruler.h"
#include "ui/spectral/spectrogram_bitmap.h"

namespace {

TAxisScale IntensityScale() { return TAxisScale(80, 10, true, "Intensity (dB)", true); }
TAxisScale FrequencyScale(uint32_t maxFrequency) {
    return TAxisScale(int32_t(maxFrequency), 0, false, "Frequency (Hz)", false);
}

// The text over its area, filled with the window's background.
void DrawReadoutText(QPainter& painter, const QPalette& palette, const QRect& area, const std::string& text) {
    const QFont font = TQtStatusLine::MakeFont();
    painter.fillRect(area, palette.window());
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawText(area.left(), area.bottom() + 1 - QFontMetrics(font).descent(), QString::fromStdString(text));
}

// A settings file may hold any number; one that names no accuracy gives the
// default "Fine" rather than a window without an image.
int16_t KnownAccuracy(int16_t accuracy) { return accuracy >= 0 && accuracy <= 2 ? accuracy : 1; }

}  // namespace

TSpectrogramWindow* TSpectrogramWindow::Open(QMdiArea& area, TSample& take, const TSettings& settings,
                                             const QString& sampleTitle, TStatusLine* status) {
    if (!CheckSpectrogramRange(take)) return nullptr;
    const QPointer<QMdiArea> guard(&area);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto window = std::make_unique<TSpectrogramWindow>(take, settings, sampleTitle + QStringLiteral(" (Spectral)"),
                                                       status);
    QApplication::restoreOverrideCursor();
    if (window->Outcome() == TSpectrogramOutcome::Cancelled || !guard) return nullptr;
    window->ShowIn(area, window->sizeHint());
    return window.release();
}

TSpectrogramWindow::TSpectrogramWindow(TSample& take, const TSettings& settings, const QString& title,
                                       TStatusLine* status)
    : TSpectralChild(title, QStringLiteral("The level of every frequency over the marked section, as colours")),
      palette_(SpectrogramPalette(settings.spectrogramColorSet)),
      sampleRate_(take.Format().samplesPerSec),
      channels_(take.Format().channels),
      markStart_(take.Mark().From()),
      maxFrequency_(SpectrogramMaxFrequency(take.Format().samplesPerSec, settings.spectrogramBandWidth)),
      timeFormat_(settings.TimeFormat()) {
    outcome_ = ComputeSpectrogram(take, KnownAccuracy(settings.spectrogramAccuracy), settings.spectrogramBandWidth,
                                  status, image_);
    if (outcome_ == TSpectrogramOutcome::Complete) bitmap_ = SpectrogramBitmap(image_, palette_);
}

TSpectrogramLayout TSpectrogramWindow::Layout() const {
    const QFontMetrics metrics(TQtStatusLine::MakeFont());
    const int legendText = metrics.horizontalAdvance(QString::fromLatin1(kReadoutSizingText));
    return SpectrogramLayout(width(), height(), channels_, FrequencyScale(maxFrequency_).LabelRoom(),
                             IntensityScale().LabelRoom(), legendText);
}

QRect TSpectrogramWindow::ReadoutRect(const std::string& text) const {
    const QFontMetrics metrics(TQtStatusLine::MakeFont());
    const int w = metrics.horizontalAdvance(QString::fromStdString(text));
    return QRect(width() - 20 - w, height() - 20 - metrics.height(), w, metrics.height());
}

void TSpectrogramWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TQtDrawSink sink(painter, palette());
    TAxisScale intensity = IntensityScale();
    TAxisScale frequency = FrequencyScale(maxFrequency_);
    const TSpectrogramLayout layout = Layout();
    const int bottom = height();
    const int left = layout.PlotLeft(), h = layout.panelHeight, p = layout.plotWidth;

    for (int i = 0; i < channels_; ++i) {
        const int top = layout.PanelTop(i);
        DrawChannelFrame(painter, palette(), left, top, left + p, top + h);
        frequency.Draw(sink, layout.freqAxisWidth + 17, top + h, h);
    }
    DrawTimeRuler(sink, markStart_, markStart_ + image_.markLength, left, 37, p, timeFormat_, sampleRate_);
    frequency.DrawCaption(sink, 0, bottom);

    if (!bitmap_.isNull() && h > 0 && p > 0) {
        // Nearest rows and columns, none blended: each pixel keeps its level's colour.
        for (int i = 0; i < channels_; ++i)
            painter.drawImage(QRect(left, layout.PanelTop(i), p, h), bitmap_,
                              QRect(0, i * image_.bands, image_.width, image_.bands));
    }

    const int n = layout.legendWidth;
    if (n > 0) {
        const int top = bottom - layout.intensityHeight - 25;
        DrawChannelFrame(painter, palette(), left, top, left + n, top + 8);
        for (int j = 0; j <= n; ++j)
            painter.fillRect(left + j, top, 1, 8, PaletteColor(palette_, j * kPaletteEntries / n));
        intensity.Draw(sink, left, bottom - layout.intensityHeight - 14, n);
        intensity.DrawCaption(sink, left, n);
    }

    DrawReadoutText(painter, palette(), ReadoutRect(kReadoutIdleText), kReadoutIdleText);
    if (!readout_.empty()) DrawReadoutText(painter, palette(), ReadoutRect(readout_), readout_);
}

void TSpectrogramWindow::mousePressEvent(QMouseEvent* event) {
    TSpectralChild::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) ShowReadout(event->position().toPoint());
}

void TSpectrogramWindow::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) ShowReadout(event->position().toPoint());
}

void TSpectrogramWindow::ShowReadout(QPoint point) {
    const TSpectrogramLayout layout = Layout();
    const int64_t frame = ReadoutFrame(layout, point.x(), markStart_, image_.markLength);
    const int32_t frequency = ReadoutFrequency(layout, channels_, point.y(), maxFrequency_);
    if (frame < 0 || frequency < 0) return;
    // The level of the colour shown there.
    const QColor shown = grab(QRect(point, QSize(1, 1))).toImage().pixelColor(0, 0);
    const int index =
        NearestPaletteEntry(palette_, uint8_t(shown.red()), uint8_t(shown.green()), uint8_t(shown.blue()));
    const std::string time = timeFormat_.Text(uint64_t(frame), sampleRate_);
    const QRect old = ReadoutRect(readout_);
    readout_ = ReadoutText(frequency, time, index);
    update(old.united(ReadoutRect(readout_)));
}
