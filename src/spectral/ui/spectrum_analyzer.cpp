#include "spectrum_analyzer.h"

#include <QCloseEvent>
#include <QPainter>

#include "widgets/bevels.h"
#include "widgets/qt_draw_sink.h"
#include "view/axis_scale.h"
#include "core/sample.h"

namespace {

// The analyzer always runs with a numeric coprocessor.
constexpr bool kCoprocessor = true;

TAxisScale FrequencyScale(uint32_t sampleRate) {
    return TAxisScale(int32_t(sampleRate / 2u), 0, true, "Frequency (Hz)", false);
}

}  // namespace

TSpectrumAnalyzer* TSpectrumAnalyzer::Open(QWidget* parent, const TSample& take) {
    auto* analyzer = new TSpectrumAnalyzer(parent, QStringLiteral("Spectrum Analyzer"), take);
    analyzer->move(200, 200);
    analyzer->show();
    return analyzer;
}

TSpectrumAnalyzer::TSpectrumAnalyzer(QWidget* parent, const QString& title, const TSample& take)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      sampleRate_(take.Format().samplesPerSec),
      channels_(take.Format().channels),
      transform_(AnalyzerBands(kCoprocessor)) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(200 * channels_ + 10, 190);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(QRgb(kLightGrey)));
    setPalette(palette);
}

bool TSpectrumAnalyzer::UpdateBars(const uint8_t* buffer, uint32_t bytes, const TPcmFormat& format,
                                   uint32_t position) {
    // A zero blockAlign would divide by zero below. With 4 bytes per frame, 4096 bytes count as
    // 1024 frames.
    if (!buffer || format.blockAlign == 0) return false;
    if (!transform_.Analyse(format, buffer, bytes / format.blockAlign, position)) return false;
    analysed_ = true;
    // Schedules the paint instead of painting at once, so updates that arrive before it merge into
    // one.
    update();
    return true;
}

void TSpectrumAnalyzer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TQtDrawSink sink(painter);
    TAxisScale frequency = FrequencyScale(sampleRate_);
    const int axisHeight = frequency.LabelRoom();
    const int right = width(), bottom = height(), c = channels_;
    const int panelWidth = (right - (20 * c + 20)) / c;
    for (int i = 0; i < c; ++i) {
        const int left = (panelWidth + 20) * i + 20;
        DrawChannelFrame(painter, left, 20, (panelWidth + 20) * (i + 1), bottom - 20 - axisHeight);
        frequency.Draw(sink, left, bottom - 17 - axisHeight, panelWidth);
    }
    frequency.DrawCaption(sink, 0, right);
    // The bars of the last update; none before the first one.
    if (analysed_) DrawBars(painter, axisHeight);
}

void TSpectrumAnalyzer::DrawBars(QPainter& painter, int axisHeight) {
    const int x0 = 20, y0 = 20;
    const int total = width() - 40, h = height() - axisHeight - 39;
    if (h <= 0) return;
    const uint16_t bands = transform_.Bands();
    for (int ch = 0; ch < channels_; ++ch) {
        for (uint16_t i = 0; i < bands; ++i) {
            const int32_t white = transform_.BarSteps(ch, i, h);
            const TBarSpan span = AnalyzerBarSpan(ch, channels_, i, bands, total, x0);
            const int w = span.right - span.left;
            if (w <= 0) continue;
            painter.fillRect(span.left, y0 + white, w, h - white, Qt::black);
            painter.fillRect(span.left, y0, w, white, Qt::white);
        }
    }
}

void TSpectrumAnalyzer::closeEvent(QCloseEvent* event) {
    // Sent before the event is accepted, so directly connected receivers run while the window
    // still exists.
    emit Closed();
    event->accept();
}
