#pragma once
#include <QWidget>

class TLevelMeter;

// Draws a TLevelMeter: a decibel scale from −60 to 0 dBFS above one bar per
// channel, the RMS level solid, the peak lighter beyond it, the peak hold a
// line, and at the right of each bar a clip indicator that stays red until
// it is clicked (a click on either resets both).
class TLevelMeterView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFloorDb = -60.0;
    static constexpr int kScaleHeight = 12;
    static constexpr int kBarHeight = 8;
    static constexpr int kBarGap = 2;
    static constexpr int kClipWidth = 14;

    TLevelMeterView(TLevelMeter& meter, QWidget* parent);

    // The height the meter needs for its channels.
    static int HeightFor(int channels);
    // x of a level (a fraction of full scale) on a bar of this width: 0 at
    // −60 dBFS and below, width at 0 dBFS.
    static int LevelX(double level, int width);
    // The area of channel c's clip indicator.
    QRect ClipRect(int channel) const;

signals:
    // The clip indicators were clicked and are dark again.
    void clipReset();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int BarWidth() const { return width() - kClipWidth - 4; }
    int BarTop(int channel) const { return kScaleHeight + channel * (kBarHeight + kBarGap); }

    TLevelMeter& meter_;
};
