#pragma once
#include <QFont>
#include <QPalette>

#include <functional>

#include "view/waveform_cache.h"

class QPainter;

// The waveform, ruler and axis drawings on a QPainter in the colours of a
// palette: lines as the classic line drawing makes them (end point left
// out), the black pen in WindowText, the grey one in Dark, the white one in
// Light, fills in Window, text in WindowText with the 14-pixel "Arial" of the
// status lines. The columns drawn are remembered so that the owner can
// repaint just them.
class TQtDrawSink : public TWaveformSink {
public:
    TQtDrawSink(QPainter& painter, const QPalette& palette);

    void Line(int x0, int y0, int x1, int y1, TPen pen) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void Text(int x, int y, const std::string& text, TTextAlign align, bool rotated) override;
    int TextWidth(const std::string& text) override;

    // The waveform computation's questions go to these; without them no
    // repaint is ever requested and invalidations are dropped.
    std::function<bool()> repaintRequested;
    std::function<void(int left, int top, int right, int bottom)> invalidate;
    bool RepaintRequested() override { return repaintRequested && repaintRequested(); }
    void InvalidateArea(int left, int top, int right, int bottom) override {
        if (invalidate) invalidate(left, top, right, bottom);
    }

    // Columns drawn since the last TakeDrawn: [left, right), empty when left ≥ right.
    struct TColumns {
        int left, right;
    };
    TColumns TakeDrawn();

    static QFont Font();

private:
    void Touch(int x0, int x1);

    QColor PenColour(TPen pen) const;

    QPainter& painter_;
    QPalette palette_;
    QFont font_;
    int drawnLeft_;
    int drawnRight_;
};
