/*
 * Draws the net return curve with its axes, grid and markers in one paint pass. setData stores the
 * data and asks for a repaint; paintEvent then settles the value ranges, sizes the plot around the
 * tick texts and maps values to pixels through one lambda. Later layers cover earlier ones, so the
 * order of drawing matters.
 */
#include "ui/whatif_chart.h"

#include "screen/chart_ticks.h"
#include "ui/net_return_colours.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace varelto {

// The white background comes from the palette through auto-fill, before paintEvent draws on it.
BreakEvenChart::BreakEvenChart(QWidget* parent) : QWidget(parent) {
    setMinimumSize(220, 180);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void BreakEvenChart::setData(ChartData data) {
    data_ = std::move(data);
    update();
}

void BreakEvenChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (data_.points.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, "No budget in this range");
        return;
    }
    // Both limits start at 0, so the zero line is in range even if all returns are positive: 40 to
    // 90 gives 0 to 90.
    double y0 = 0.0, y1 = 0.0;
    for (const QPointF& p : data_.points) {
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    // Roughly one tick per three text lines: height 180 with lines of 15 asks for 180 / 45 = 4.
    // The outer ticks then become the axis limits.
    const std::vector<double> yTicks = niceTicks(y0, y1, std::max(2, height() / (3 * line)));
    y0 = yTicks.front();
    y1 = yTicks.back();
    // Returns that are all 0 can leave no span, and the mapping below divides by it.
    if (y1 <= y0) y1 = y0 + 1.0;
    double x0 = data_.points.front().x(), x1 = data_.points.back().x();
    if (x1 <= x0) x1 = x0 + 1.0;

    const auto yText = [this](double v) { return moneyText ? moneyText(v) : QString::number(v); };
    const auto xText = [this](double v) {
        return data_.xText ? data_.xText(v) : QString::number(v);
    };
    int yTextWidth = 0;
    for (double v : yTicks)
        yTextWidth = std::max(yTextWidth, metrics.horizontalAdvance(yText(v)));
    // Left of the plot: the y title (turned) and the tick texts; below: tick texts and x title.
    const int left = line + 6 + yTextWidth + 6;
    const QRectF plot(left, line, width() - left - 12, height() - 4 * line - 6);
    // Pixels grow downwards, so y is measured up from the bottom edge: y0 lands there and y1 at
    // the top.
    const auto at = [&](double x, double y) {
        return QPointF(plot.left() + (x - x0) / (x1 - x0) * plot.width(),
                       plot.bottom() - (y - y0) / (y1 - y0) * plot.height());
    };

    // Grid and ticks.
    painter.setPen(QPen(QColor(0xd8, 0xd8, 0xd8), 1));
    for (double v : yTicks)
        painter.drawLine(at(x0, v), at(x1, v));
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRect(plot);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawLine(at(x0, 0.0), at(x1, 0.0));
    painter.setPen(Qt::black);
    for (double v : yTicks) {
        const QPointF p = at(x0, v);
        painter.drawText(QRectF(line + 6, p.y() - line / 2.0, yTextWidth, line),
                         Qt::AlignRight | Qt::AlignVCenter, yText(v));
    }
    // Allows each label twice the width of the text at x1: a plot 320 wide with 40-pixel text asks
    // for 320 / 80 = 4. The inner max prevents division by zero when that text is empty.
    const int xCount = std::max(2, static_cast<int>(plot.width()) /
                                       std::max(1, 2 * metrics.horizontalAdvance(xText(x1))));
    const double textTop = plot.bottom() + 3;
    for (double v : niceTicks(x0, x1, xCount)) {
        // Unlike the y axis, the x axis keeps to the data, so ticks beyond it are dropped; the
        // tolerance keeps an end tick that is off by rounding.
        if (v < x0 - 1e-9 || v > x1 + 1e-9) continue;
        const QPointF p = at(v, y0);
        painter.drawLine(p, p + QPointF(0, 3));
        const QString text = xText(v);
        const double w = metrics.horizontalAdvance(text);
        const double x = std::clamp(p.x() - w / 2, 0.0, width() - w);
        painter.drawText(QRectF(x, textTop, w, line), Qt::AlignCenter, text);
    }
    painter.drawText(QRectF(plot.left(), textTop + line, plot.width(), line), Qt::AlignHCenter,
                     data_.xTitle);
    // After the quarter turn local x runs up the widget, so the title's box is as wide as the plot
    // is high; restore brings back the coordinates the curve needs.
    painter.save();
    painter.translate(2, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), line), Qt::AlignCenter, kYTitle);
    painter.restore();

    QPainterPath curve;
    curve.moveTo(at(data_.points.front().x(), data_.points.front().y()));
    for (const QPointF& p : data_.points)
        curve.lineTo(at(p.x(), p.y()));
    painter.setPen(QPen(kProfitColour, 2));
    painter.drawPath(curve);

    // The case: a dotted line and a hollow ring; each break-even: a solid diamond on the zero
    // line, drawn over the ring, so that neither hides the other.
    if (data_.current) {
        const QPointF p = at(data_.current->x(), data_.current->y());
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawLine(QPointF(p.x(), plot.top()), QPointF(p.x(), plot.bottom()));
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(p, 7, 7);
    }
    // The solid brush is set after the curve, whose path it would otherwise fill.
    painter.setPen(QPen(kLossColour, 1));
    painter.setBrush(kLossColour);
    for (double x : data_.breakEvens) {
        const QPointF p = at(x, 0.0);
        painter.drawPolygon(QPolygonF(
            {p + QPointF(0, -5), p + QPointF(5, 0), p + QPointF(0, 5), p + QPointF(-5, 0)}));
    }
}

} // namespace varelto
