#include "live_analyzer.h"

#include "core/sample.h"
#include "spectral/ui/spectrum_analyzer.h"

TSampleWindow::TLiveAnalyzer OpenLiveAnalyzer(TSampleWindow& window, std::function<void()> closed) {
    TSample& take = window.Take();
    TSpectrumAnalyzer* analyzer = TSpectrumAnalyzer::Open(window.window(), take);
    QObject::connect(analyzer, &TSpectrumAnalyzer::Closed, analyzer, std::move(closed));
    return {analyzer, [analyzer, &take] {
                if (const uint8_t* buffer = take.Transport().PlayingBufferData())
                    analyzer->UpdateBars(buffer, TSampleTransport::kPlayBufferBytes, take.Format(), take.Transport().PlayBufferPosition());
            }};
}
