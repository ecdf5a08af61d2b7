#pragma once
#include <QWidget>

#include <string>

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
    // The idle text: the standing text when there is one, else kIdleText.
    void ShowIdleText() { line_.SetText(standing_.empty() ? kIdleText : standing_); }
    // What stays in the strip whenever it has nothing else to say (the
    // active take's clip report); empty for none.
    void SetStandingText(std::string text) { standing_ = std::move(text); }
    const std::string& StandingText() const { return standing_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TQtStatusLine line_;
    std::string standing_;
};
