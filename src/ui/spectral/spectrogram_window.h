#pragma once
#include <QImage>
#include <QString>

#include <cstdint>

#include "core/time_format.h"
#include "spectral/palette.h"
#include "spectral/spectrogram_image.h"
#include "ui/spectral/spectral_child.h"
#include "ui/spectral/spectrogram_geometry.h"

class QMdiArea;
class TSample;
class TStatusLine;
struct TSettings;

// The spectrogram of a take's marked range: per channel the level of every
// frequency band (0 Hz at the bottom up to the maximum frequency) over the
// range, one palette colour per level, with the time ruler above, the colour
// legend with its intensity scale below and the readout line at the bottom
// right. Computed once, when the window is made; it keeps no link to the take.
class TSpectrogramWindow : public TSpectralChild {
    Q_OBJECT
public:
    // Command 601 of a sample window. A marked range of 512 frames or less
    // shows "Marked area is too small for spectrogram." and opens nothing.
    // Otherwise computes the spectrogram with the settings' accuracy, colour
    // set, band width and frames per second, showing progress in status (the
    // sample window's status line; may be null), and shows it in area titled
    // sampleTitle + " (Spectral)". Returns null when refused, or when a halt
    // was requested for the take while computing (Escape in the sample window:
    // RequestHalt with the take number, the halting side popping the take's
    // activity); then no window is left. A take whose data cannot be read
    // gives a window with its axes and no image.
    static TSpectrogramWindow* Open(QMdiArea& area, TSample& take, const TSettings& settings,
                                    const QString& sampleTitle, TStatusLine* status);

    // Computes at once, pumping events; see Outcome.
    TSpectrogramWindow(TSample& take, const TSettings& settings, const QString& title, TStatusLine* status);

    TSpectrogramOutcome Outcome() const { return outcome_; }
    const TSpectrogramImage& Image() const { return image_; }
    // The image as palette indices with its colour table; null without an image.
    const QImage& Bitmap() const { return bitmap_; }
    uint32_t MaxFrequency() const { return maxFrequency_; }
    // The last readout, empty until the left button was pressed over the plot.
    const std::string& Readout() const { return readout_; }
    // The layout of the current client area.
    TSpectrogramLayout Layout() const;

    QSize sizeHint() const override { return QSize(620, 420); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Frequency, time and level under the pointer; nothing new off the panels.
    void ShowReadout(QPoint point);
    QRect ReadoutRect(const std::string& text) const;

    const TSpectrogramPalette& palette_;
    TSpectrogramImage image_;
    QImage bitmap_;
    TSpectrogramOutcome outcome_ = TSpectrogramOutcome::NoImage;
    uint32_t sampleRate_;
    uint16_t channels_;
    uint32_t markStart_;
    uint32_t maxFrequency_;
    TTimeFormat timeFormat_;
    std::string readout_;
};
