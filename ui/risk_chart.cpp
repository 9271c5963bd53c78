/*
 * Paints curves of chance against net return per head, with a legend, axes, a shaded loss side and
 * marks at 0 and at the target. setData() stores the curves and asks for a repaint; paintEvent()
 * works everything out afresh from that data and the widget's current size. The order inside it
 * matters: the legend's rows fix the plot rectangle, the plot's size fixes the ticks, and the
 * ticks may widen the money range that every later position depends on.
 */
#include "ui/risk_chart.h"

#include "screen/chart_ticks.h"
#include "screen/whatif_risk.h"
#include "ui/controls.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace varelto {

namespace {

QColor qColour(std::uint32_t rgb) {
    return QColor(static_cast<QRgb>(rgb));
}

} // namespace

RiskChart::RiskChart(QWidget* parent) : QWidget(parent) {
    setObjectName("RiskChart");
    // Tall enough that its five chances and the curves between them read apart.
    setMinimumHeight(240);
    // A plain child widget doesn't paint its own background; with this set, Qt fills it with the
    // palette's Window colour before paintEvent().
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, qColour(kRiskChartGround));
    setPalette(p);
    setAccessibleName("Chance of each net return per head, by strategy");
}

void RiskChart::setData(RiskChartData data, const QString& textAlternative) {
    data_ = std::move(data);
    setAccessibleDescription(textAlternative);
    setToolTip(textAlternative);
    update();
}

// The style table is reused from its start when there are more curves than styles. A dash text of
// "10 5" becomes the pattern 4, 2 at the width of 2.5; an empty text leaves the line solid.
QPen RiskChart::curvePen(std::size_t k) {
    const RiskLineStyle& style = kRiskLineStyles[k % kRiskLineStyles.size()];
    constexpr double kWidth = 2.5;
    QPen pen(qColour(style.colour), kWidth);
    // Qt counts a dash pattern in pen widths, the style in pixels.
    QList<qreal> dashes;
    for (const QString& length : qs(style.dashes).split(' ', Qt::SkipEmptyParts))
        dashes << length.toDouble() / kWidth;
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
    return pen;
}

void RiskChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double x0 = 0.0;
    double x1 = 0.0;
    bool any = false;
    // The first and last x of a curve are taken as its lowest and highest, so xs must be in
    // ascending order.
    for (const RiskCurve& curve : data_.curves)
        if (!curve.xs.empty()) {
            x0 = any ? std::min(x0, curve.xs.front()) : curve.xs.front();
            x1 = any ? std::max(x1, curve.xs.back()) : curve.xs.back();
            any = true;
        }
    if (!any) {
        painter.drawText(rect(), Qt::AlignCenter, "No distribution for this case");
        return;
    }
    // The range is stretched to take in 0 and the target, so that both marks fall inside the plot:
    // curves from 50 to 120 with a target of 30 give 0 to 120.
    x0 = std::min({x0, 0.0, data_.target});
    x1 = std::max({x1, 0.0, data_.target});
    // With every value at 0 the range would have no width, and at() below would divide by zero.
    if (x1 <= x0) x1 = x0 + 1.0;

    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const auto money = [this](double v) { return moneyText ? moneyText(v) : QString::number(v); };
    const auto chance = [](double p) { return QString("%1 %").arg(std::round(100 * p)); };
    // Left of the plot: the y title (turned) and the tick texts; below: tick texts and x title;
    // above: the legend.
    const int left = line + 6 + metrics.horizontalAdvance("100 %") + 6;
    // The legend's entries (a stretch of the line, then the name) in as many rows as the
    // width takes, none cut.
    const int legendRow = line + 4;
    std::vector<QPointF> legendAt;
    double legendX = left;
    double legendY = 0;
    for (const RiskCurve& curve : data_.curves) {
        const int entry = 32 + metrics.horizontalAdvance(curve.name);
        // The first entry of a row is never wrapped, however wide. With left at 70, a width of 300
        // and entries of 100, the second starts at 184 and fits; the third would start at 298, so
        // it opens a new row.
        if (legendX > left && legendX + entry > width()) {
            legendX = left;
            legendY += legendRow;
        }
        // Curves without points get a position too, so that legendAt[k] belongs to curves[k] in
        // the drawing loop.
        legendAt.emplace_back(legendX, legendY);
        legendX += entry + 14;
    }
    const int legendHeight = static_cast<int>(legendY) + legendRow;
    const int moneyWidth =
        std::max(metrics.horizontalAdvance(money(x0)), metrics.horizontalAdvance(money(x1)));
    // Half a money text is kept free on the right, because the text of a tick at the right edge is
    // centred on it.
    const QRectF plot(left, legendHeight + 4, width() - left - moneyWidth / 2 - 4,
                      height() - legendHeight - 2 * line - 12);
    // Round ticks over the whole range, 0 among them, so that the loss side has its own; a
    // text that would touch the one before is left out.
    const std::vector<double> xTicks =
        niceTicks(x0, x1, std::max(2, static_cast<int>(plot.width()) / (moneyWidth + line) + 2));
    // Ticks beyond the curves widen the range, so the outermost ones still lie on the plot.
    if (!xTicks.empty()) {
        x0 = std::min(x0, xTicks.front());
        x1 = std::max(x1, xTicks.back());
    }
    const std::vector<double> yTicks =
        niceTicks(0.0, 1.0, std::clamp(static_cast<int>(plot.height()) / (2 * line), 2, 6));
    // Maps a net return and a chance to a pixel. It reads x0 and x1 by reference, so they must be
    // final before the first call. In a range of -50 to 150, 0 lands a quarter of the way across;
    // chance 1 is at the top, as y grows downwards.
    const auto at = [&](double x, double p) {
        return QPointF(plot.left() + (x - x0) / (x1 - x0) * plot.width(),
                       plot.bottom() - p * plot.height());
    };

    // The loss side, the grid and the frame.
    const QPointF zeroTop = at(0.0, 1.0);
    painter.fillRect(QRectF(plot.topLeft(), QPointF(zeroTop.x(), plot.bottom())),
                     qColour(kRiskLossShading));
    painter.setPen(QPen(QColor(0xd8, 0xd8, 0xd8), 1));
    for (double p : yTicks)
        painter.drawLine(at(x0, p), at(x1, p));
    painter.setPen(QPen(Qt::gray, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    painter.setPen(Qt::black);
    for (double p : yTicks) {
        const QPointF y = at(x0, p);
        painter.drawText(QRectF(line + 6, y.y() - line / 2.0, left - line - 12, line),
                         Qt::AlignRight | Qt::AlignVCenter, chance(p));
    }
    const double textTop = plot.bottom() + 3;
    // Starts far to the left so that the first text always passes the gap test.
    double textEnd = -1e9;
    for (double v : xTicks) {
        if (v < x0 || v > x1) continue;
        const QPointF p = at(v, 0.0);
        painter.drawLine(p, p + QPointF(0, 3));
        const QString text = money(v);
        const double w = metrics.horizontalAdvance(text);
        // A text near the widget's edge is pushed inwards instead of being cut off. The tick line
        // is already drawn by then, so a tick whose text is left out keeps its line.
        const double x = std::clamp(p.x() - w / 2, 0.0, width() - w);
        if (x < textEnd + line) continue;
        painter.drawText(QRectF(x, textTop, w, line), Qt::AlignCenter, text);
        textEnd = x + w;
    }
    painter.drawText(QRectF(plot.left(), textTop + line, plot.width(), line), Qt::AlignHCenter,
                     qs(kRiskChartXTitle));
    painter.save();
    // After the turn, x runs up the widget and y to the right, so the box is as long as the plot
    // is high and centred on its middle. restore() undoes this for the drawing that follows.
    painter.translate(2, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), line), Qt::AlignCenter,
                     qs(kRiskChartYTitle));
    painter.restore();

    // 0 as a solid line, the target dashed, each named at the top.
    const auto mark = [&](double x, Qt::PenStyle style, const QString& label, bool right) {
        const QPointF top = at(x, 1.0);
        painter.setPen(QPen(Qt::black, 1.5, style));
        painter.drawLine(top, at(x, 0.0));
        const QRectF box(right ? top.x() + 3 : top.x() - 203, plot.top() + 2, 200,
                         metrics.height());
        painter.drawText(box, (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, label);
    };
    // The two labels go on opposite sides: for a target above 0 its label stands right of its line
    // and this one left of 0, and the reverse for a target below 0. At exactly 0 only this mark is
    // drawn.
    mark(0.0, Qt::SolidLine, "Loss | profit", data_.target < 0.0);
    if (data_.target != 0.0)
        mark(data_.target, Qt::DashLine, "Target " + money(data_.target), data_.target > 0.0);

    // Drawn last, so the curves lie over the grid, the shading and the marks.
    for (std::size_t k = 0; k < data_.curves.size(); ++k) {
        const RiskCurve& curve = data_.curves[k];
        if (curve.xs.empty()) continue;
        QPainterPath path;
        path.moveTo(at(curve.xs.front(), curve.probs.front()));
        for (std::size_t i = 1; i < curve.xs.size(); ++i)
            path.lineTo(at(curve.xs[i], curve.probs[i]));
        // The same pen draws the curve and then its stretch in the legend, so the two match.
        painter.setPen(curvePen(k));
        painter.drawPath(path);
        // The legend: a stretch of the line, then the name.
        const QPointF entry = legendAt[k];
        painter.drawLine(entry + QPointF(0, legendRow / 2.0), entry + QPointF(28, legendRow / 2.0));
        painter.setPen(Qt::black);
        const int nameWidth = metrics.horizontalAdvance(curve.name);
        painter.drawText(QRectF(entry.x() + 32, entry.y(), nameWidth + 2, legendRow),
                         Qt::AlignVCenter, curve.name);
    }
}

} // namespace varelto
