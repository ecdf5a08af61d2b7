#pragma once
#include <QWidget>

#include "widgets/qt_status_line.h"

// The frame's 24-pixel strip below the MDI client: a line of the palette's
// Shadow colour on top, a raised band of the Window colour and the frame's
// status line.
class TStatusStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 24;
    static constexpr const char* kIdleText = "Tamsora";

    explicit TStatusStrip(QWidget* parent);
    TQtStatusLine& StatusLine() { return line_; }
    void ShowIdleText() { line_.SetText(kIdleText); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TQtStatusLine line_;
};
