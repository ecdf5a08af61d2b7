#include "live_analyzer.h"

#include "core/sample.h"
#include "ui/spectral/spectrum_analyzer.h"
#include "view/settings.h"

TSampleWindow::TLiveAnalyzer OpenLiveAnalyzer(TSampleWindow& window, std::function<void()> closed) {
    TSample& take = window.Take();
    TSettings& settings = window.Parts().settings;
    // Beside the sample window with its title bar, where the user would look.
    const QWidget& shown = window.parentWidget() ? *window.parentWidget() : window;
    const QRect beside(shown.mapToGlobal(QPoint(0, 0)), shown.size());
    std::optional<QPoint> remembered;
    if (settings.analyzerPosition) remembered = QPoint(settings.analyzerPosition->first, settings.analyzerPosition->second);
    TSpectrumAnalyzer* analyzer = TSpectrumAnalyzer::Open(window.window(), take, beside, remembered);
    // With the analyzer as context object, both connections end when it is destroyed.
    QObject::connect(analyzer, &TSpectrumAnalyzer::Closed, analyzer, std::move(closed));
    QObject::connect(analyzer, &TSpectrumAnalyzer::MovedByUser, analyzer,
                     [&settings](QPoint position) { settings.analyzerPosition = std::pair{position.x(), position.y()}; });
    // The function keeps plain references to analyzer and take, so both must outlive its calls.
    // Without a playing buffer the bars stay unchanged.
    return {analyzer, [analyzer, &take] {
                if (const uint8_t* buffer = take.Transport().PlayingBufferData())
                    analyzer->UpdateBars(buffer, TSampleTransport::kPlayBufferBytes, take.Format(), take.Transport().PlayBufferPosition());
            }};
}
