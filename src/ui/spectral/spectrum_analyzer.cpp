#include "spectrum_analyzer.h"

#include <QCloseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>

#include "core/app_context.h"
#include "widgets/bevels.h"
#include "widgets/qt_draw_sink.h"
#include "widgets/screen_fit.h"
#include "view/axis_scale.h"
#include "core/sample.h"

namespace {

// The analyzer always runs with a numeric coprocessor.
constexpr bool kCoprocessor = true;

TAxisScale FrequencyScale(uint32_t sampleRate) {
    return TAxisScale(int32_t(sampleRate / 2u), 0, true, "Frequency (Hz)", false);
}
// The bars' levels: −90 dB at the bottom, −10 dB at the top.
TAxisScale LevelScale() { return TAxisScale(80, 10, false, "Level (dB)", true); }

}  // namespace

TSpectrumAnalyzer* TSpectrumAnalyzer::Open(QWidget* parent, const TSample& take, const QRect& beside,
                                           std::optional<QPoint> remembered) {
    auto* analyzer = new TSpectrumAnalyzer(parent, QStringLiteral("Spectrum Analyzer"), take);
    analyzer->show();
    // Placed with its title bar, which is known once it is shown.
    const QSize outer = analyzer->frameGeometry().size();
    const QScreen* screen = parent ? parent->screen() : analyzer->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(beside.topLeft(), outer);
    analyzer->move(remembered ? FitInto(QRect(*remembered, outer), available).topLeft()
                              : PlaceBeside(beside, outer, available));
    return analyzer;
}

TSpectrumAnalyzer::TSpectrumAnalyzer(QWidget* parent, const QString& title, const TSample& take)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      sampleRate_(take.Format().samplesPerSec),
      channels_(take.Format().channels),
      transform_(take.Services(), AnalyzerBands(kCoprocessor)) {
    setWindowTitle(title);
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("The levels of the frequencies just played, one panel per channel"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(200 * channels_ + 10 + LevelScale().LabelRoom(), 190);
    setAutoFillBackground(true);
}

int TSpectrumAnalyzer::LevelAxisRoom() { return LevelScale().LabelRoom(); }

void TSpectrumAnalyzer::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (event->spontaneous() && isVisible()) emit MovedByUser(pos());
}

bool TSpectrumAnalyzer::UpdateBars(const uint8_t* buffer, uint32_t bytes, const TPcmFormat& format,
                                   uint32_t position) {
    if (!buffer || format.blockAlign == 0) return false;
    if (!transform_.Analyse(format, buffer, bytes / format.blockAlign, position)) return false;
    analysed_ = true;
    update();
    return true;
}

void TSpectrumAnalyzer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TQtDrawSink sink(painter, palette());
    TAxisScale frequency = FrequencyScale(sampleRate_);
    TAxisScale level = LevelScale();
    const int axisHeight = frequency.LabelRoom(), levelRoom = level.LabelRoom();
    // The panels lie right of the level axis's labels.
    const int right = width() - levelRoom, bottom = height(), c = channels_;
    const int panelWidth = (right - (20 * c + 20)) / c;
    for (int i = 0; i < c; ++i) {
        const int left = levelRoom + (panelWidth + 20) * i + 20;
        DrawChannelFrame(painter, palette(), left, 20, levelRoom + (panelWidth + 20) * (i + 1), bottom - 20 - axisHeight);
        frequency.Draw(sink, left, bottom - 17 - axisHeight, panelWidth);
    }
    const int h = bottom - axisHeight - 39;
    level.Draw(sink, levelRoom + 17, 20 + h, h);
    level.DrawCaption(sink, 20, h);
    frequency.DrawCaption(sink, levelRoom, right);
    // The bars of the last update; none before the first one.
    if (analysed_) DrawBars(painter, axisHeight, levelRoom);
}

void TSpectrumAnalyzer::DrawBars(QPainter& painter, int axisHeight, int levelRoom) {
    const int x0 = levelRoom + 20, y0 = 20;
    const int total = width() - levelRoom - 40, h = height() - axisHeight - 39;
    if (h <= 0) return;
    const uint16_t bands = transform_.Bands();
    for (int ch = 0; ch < channels_; ++ch) {
        for (uint16_t i = 0; i < bands; ++i) {
            const int32_t white = transform_.BarSteps(ch, i, h);
            const TBarSpan span = AnalyzerBarSpan(ch, channels_, i, bands, total, x0);
            const int w = span.right - span.left;
            if (w <= 0) continue;
            painter.fillRect(span.left, y0 + white, w, h - white, palette().text());
            painter.fillRect(span.left, y0, w, white, palette().base());
        }
    }
}

void TSpectrumAnalyzer::closeEvent(QCloseEvent* event) {
    emit Closed();
    event->accept();
}
