#pragma once
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

// The corners of the response curve in an item rectangle (0, 0, right,
// bottom): with h = bottom − 2, w = right − 2 and y(v) = trunc(h × (1 − v) + 1),
// from (1, y(R(0))) through (k + 1, y(R(k ÷ w))) for k = 0, 5, 10, … below w,
// ending at (right − 1, y(R(1))). R gives 0 … 1 across the plot.
std::vector<std::pair<int, int>> ResponsePolyline(int right, int bottom, const std::function<float(double)>& response);

// Control 800 of the equalizer dialog: a sunken light-grey field with the
// dialog's response curve drawn in a black one-pixel pen.
class TResponsePlot : public QWidget {
    Q_OBJECT
public:
    TResponsePlot(std::function<float(double)> response, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<float(double)> response_;
};
