#include "response_plot.h"

#include <QPainter>

#include "widgets/bevels.h"
#include "widgets/control_names.h"

std::vector<std::pair<int, int>> ResponsePolyline(int right, int bottom,
                                                  const std::function<float(double)>& response) {
    const int h = bottom - 2, w = right - 2;
    const auto y = [h](float v) { return int(h * (1 - double(v)) + 1); };
    std::vector<std::pair<int, int>> points{{1, y(response(0))}};
    for (int k = 0; k < w; k += 5) points.emplace_back(k + 1, y(response(double(k) / w)));
    points.emplace_back(right - 1, y(response(1)));
    return points;
}

TResponsePlot::TResponsePlot(std::function<float(double)> response, QWidget* parent)
    : QWidget(parent), response_(std::move(response)) {
    setObjectName(ControlName(800));
    setMinimumSize(240, 120);
}

void TResponsePlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSunkenField(painter, palette(), 0, 0, width(), height());
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
    const auto points = ResponsePolyline(width(), height(), response_);
    for (size_t i = 1; i < points.size(); ++i)
        painter.drawLine(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second);
}
