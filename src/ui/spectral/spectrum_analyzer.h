#pragma once
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "spectral/analyzer_bars.h"

class TSample;
struct TPcmFormat;

// The realtime analyzer of a playing take: a small titled tool window above
// the frame, one panel of 64 bars per channel (bins 1 … 64 of a 128-point
// transform of the frames just played), under a frequency axis from 0 Hz to
// half the sampling rate, beside a level axis from −90 to −10 dB. It has no
// close control of its own.
class TSpectrumAnalyzer : public QWidget {
    Q_OBJECT
public:
    // The analyzer for a take that starts playing, titled "Spectrum
    // Analyzer"; parent is the frame. It goes where the user last moved it
    // (remembered, kept on the screen), else beside the sample window
    // (beside, in screen pixels) where it covers none of it.
    static TSpectrumAnalyzer* Open(QWidget* parent, const TSample& take, const QRect& beside,
                                   std::optional<QPoint> remembered);

    // Sized (200·C + 10 + A) × 190 for the take's C channels, A the level
    // axis's label room.
    TSpectrumAnalyzer(QWidget* parent, const QString& title, const TSample& take);

    // Called by the sample window's 100 ms timer while the take plays, with
    // the play buffer now playing (bytes long, in the take's format) and the
    // frame offset inside it that is playing (PlayBufferPosition). Transforms
    // the 128 frames before position and redraws the bars; while position is
    // 128 or less (or past the buffer) the bars keep their last state and the
    // result is false.
    bool UpdateBars(const uint8_t* buffer, uint32_t bytes, const TPcmFormat& format, uint32_t position);

    uint16_t Bands() const { return transform_.Bands(); }
    uint16_t Channels() const { return channels_; }
    // Pixels left of the panels for the level axis's labels and caption.
    static int LevelAxisRoom();

signals:
    // The window is closing (the transport's close request or any other
    // way): whoever updates it must stop.
    void Closed();
    // The user moved the window there (its top-left corner on the screen).
    void MovedByUser(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void DrawBars(QPainter& painter, int axisHeight, int levelRoom);

    uint32_t sampleRate_;
    uint16_t channels_;
    TAnalyzerTransform transform_;
    bool analysed_ = false;
};
