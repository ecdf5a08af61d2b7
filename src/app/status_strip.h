#pragma once
#include <QWidget>

#include "widgets/qt_status_line.h"

// The frame's 24-pixel strip below the MDI client: a black line on top, a
// raised light-grey band and the frame's status line.
class TStatusStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 24;
    static constexpr const char* kIdleText = "Tamsora for Windows";

    explicit TStatusStrip(QWidget* parent);
    TQtStatusLine& StatusLine() { return line_; }
    void ShowIdleText() { line_.SetText(kIdleText); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TQtStatusLine line_;
};
