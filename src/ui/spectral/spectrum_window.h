#pragma once
#include <QString>

#include <cstdint>

#include "core/time_format.h"

#include "spectral/spectrum.h"
#include "ui/spectral/spectral_child.h"
#include "ui/spectral/spectrum_geometry.h"

class QMdiArea;
class TSample;
struct TSettings;

// The spectrum of the 1024 frames at a take's marked start: per channel a
// filled curve of level (−90 … −10 dB) over frequency (0 Hz … half the
// sampling rate). Computed once, when the window is made; it keeps no link to
// the take.
class TSpectrumWindow : public TSpectralChild {
    Q_OBJECT
public:
    // Command 602 of a sample window. A take shorter than 1024 frames shows
    // "Take is too small to create spectrum." and opens nothing (null).
    // Otherwise shows the spectrum in area titled sampleTitle + " (Spectrum
    // at " + the marked start as SMPTE time with the settings' frames per
    // second + ")". A take whose data cannot be read gives empty panels.
    static TSpectrumWindow* Open(QMdiArea& area, TSample& take, const TSettings& settings,
                                 const QString& sampleTitle);
    static QString Title(const QString& sampleTitle, const TSample& take, TTimeFormat timeFormat);

    TSpectrumWindow(TSample& take, const QString& title);

    // Empty magnitudes when the take could not be read.
    const TSpectrum& Spectrum() const { return spectrum_; }
    TSpectrumLayout Layout() const;

    QSize sizeHint() const override { return QSize(480, 320); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TSpectrum spectrum_;
    uint32_t sampleRate_;
    uint16_t channels_;
};
