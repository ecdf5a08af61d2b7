#include "spectrum_window.h"

#include <QMdiArea>
#include <QPainter>

#include <memory>

#include "widgets/bevels.h"
#include "widgets/qt_draw_sink.h"
#include "view/axis_scale.h"
#include "core/sample.h"
#include "view/settings.h"
#include "spectral/level_mapping.h"

namespace {

TAxisScale FrequencyScale(uint32_t sampleRate) {
    return TAxisScale(int32_t(sampleRate / 2u), 0, true, "Frequency (Hz)", false);
}
TAxisScale IntensityScale() { return TAxisScale(80, 10, false, "Intensity (dB)", true); }

}  // namespace

QString TSpectrumWindow::Title(const QString& sampleTitle, const TSample& take, TTimeFormat timeFormat) {
    return sampleTitle + QStringLiteral(" (Spectrum at ") +
           QString::fromStdString(timeFormat.Text(take.Mark().From(), take.Format().samplesPerSec)) + QStringLiteral(")");
}

TSpectrumWindow* TSpectrumWindow::Open(QMdiArea& area, TSample& take, const TSettings& settings,
                                       const QString& sampleTitle) {
    const QString title = Title(sampleTitle, take, settings.TimeFormat());
    if (!CheckSpectrumLength(take)) return nullptr;
    auto window = std::make_unique<TSpectrumWindow>(take, title);
    window->ShowIn(area, window->sizeHint());
    return window.release();
}

TSpectrumWindow::TSpectrumWindow(TSample& take, const QString& title)
    : TSpectralChild(title, QStringLiteral("The level of every frequency at the start of the mark")), sampleRate_(take.Format().samplesPerSec), channels_(take.Format().channels) {
    ComputeSpectrum(take, spectrum_);
}

TSpectrumLayout TSpectrumWindow::Layout() const {
    return SpectrumLayout(width(), height(), channels_, FrequencyScale(sampleRate_).LabelRoom(),
                          IntensityScale().LabelRoom());
}

void TSpectrumWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TQtDrawSink sink(painter, palette());
    TAxisScale frequency = FrequencyScale(sampleRate_);
    TAxisScale intensity = IntensityScale();
    const TSpectrumLayout layout = Layout();
    const int a = layout.levelAxisWidth, c = layout.panelHeight, w = layout.plotWidth;

    for (int i = 0; i < channels_; ++i) intensity.Draw(sink, a + 17, layout.PanelBottom(i), c);
    frequency.Draw(sink, a + 20, layout.plotHeight + 23, w);
    frequency.DrawCaption(sink, 0, width());
    intensity.DrawCaption(sink, 0, height());

    for (int i = 0; i < channels_; ++i) {
        const int top = layout.PanelTop(i), bottom = layout.PanelBottom(i);
        DrawChannelFrame(painter, palette(), a + 20, top, a + w + 20, bottom);
        if (size_t(i) >= spectrum_.magnitude.size()) continue;
        const std::vector<float>& magnitude = spectrum_.magnitude[size_t(i)];
        // Each column filled from the panel's bottom up to its level.
        for (int j = 0; j < w; ++j) {
            const int32_t steps = DisplaySteps(magnitude[SpectrumColumnBin(j, w)], c);
            sink.Line(a + j + 20, bottom, a + j + 20, top + steps, TPen::Black);
        }
    }
}
