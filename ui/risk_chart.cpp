#include "ui/risk_chart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace varelto {

RiskChart::RiskChart(QWidget* parent) : QWidget(parent) {
    setObjectName("RiskChart");
    setMinimumHeight(180);
    setAccessibleName("Chance of each net return per head, by strategy");
}

void RiskChart::setData(RiskChartData data, const QString& textAlternative) {
    data_ = std::move(data);
    setAccessibleDescription(textAlternative);
    setToolTip(textAlternative);
    update();
}

QPen RiskChart::curvePen(std::size_t k) {
    // Okabe and Ito's palette: blue, vermilion, bluish green, reddish purple.
    static constexpr std::array<QRgb, 4> kColours = {0x0072b2, 0xd55e00, 0x009e73, 0xcc79a7};
    static constexpr std::array<Qt::PenStyle, 4> kStyles = {Qt::SolidLine, Qt::DashLine,
                                                            Qt::DotLine, Qt::DashDotLine};
    QPen pen(QColor(kColours[k % kColours.size()]), 2.5);
    pen.setStyle(kStyles[k % kStyles.size()]);
    return pen;
}

void RiskChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double x0 = 0.0;
    double x1 = 0.0;
    bool any = false;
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
    x0 = std::min({x0, 0.0, data_.target});
    x1 = std::max({x1, 0.0, data_.target});
    if (x1 <= x0) x1 = x0 + 1.0;

    const QFontMetrics metrics(font());
    const auto money = [this](double v) { return moneyText ? moneyText(v) : QString::number(v); };
    const int left = 8 + metrics.horizontalAdvance("100 %");
    const int legendHeight = metrics.height() + 4;
    const QRectF plot(left, legendHeight + 4, width() - left - 12,
                      height() - legendHeight - 3 * metrics.height() - 10);
    const auto at = [&](double x, double p) {
        return QPointF(plot.left() + (x - x0) / (x1 - x0) * plot.width(),
                       plot.bottom() - p * plot.height());
    };

    // The loss side.
    const QPointF zeroTop = at(0.0, 1.0);
    painter.fillRect(QRectF(plot.topLeft(), QPointF(zeroTop.x(), plot.bottom())),
                     QColor(0xf0, 0xe0, 0xd8));
    painter.setPen(QPen(Qt::gray, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    painter.setPen(Qt::black);
    for (double p : {0.0, 0.5, 1.0}) {
        const QPointF y = at(x0, p);
        painter.drawText(QRectF(0, y.y() - metrics.height() / 2.0, left - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString("%1 %").arg(100 * p));
    }
    const double textTop = plot.bottom() + 2;
    painter.drawText(QRectF(plot.left(), textTop, plot.width(), metrics.height()), Qt::AlignLeft,
                     money(x0));
    painter.drawText(QRectF(plot.left(), textTop, plot.width(), metrics.height()), Qt::AlignRight,
                     money(x1));
    painter.drawText(
        QRectF(plot.left(), textTop + metrics.height(), plot.width(), metrics.height()),
        Qt::AlignHCenter, "Net return per head: chance of at most this much");

    // 0 as a solid line, the target dashed, each named at the top.
    const auto mark = [&](double x, Qt::PenStyle style, const QString& label, bool right) {
        const QPointF top = at(x, 1.0);
        painter.setPen(QPen(Qt::black, 1.5, style));
        painter.drawLine(top, at(x, 0.0));
        const QRectF box(right ? top.x() + 3 : top.x() - 203, plot.top() + 2, 200,
                         metrics.height());
        painter.drawText(box, (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, label);
    };
    mark(0.0, Qt::SolidLine, "Loss | profit", data_.target < 0.0);
    if (data_.target != 0.0)
        mark(data_.target, Qt::DashLine, "Target " + money(data_.target), data_.target > 0.0);

    double legendX = plot.left();
    for (std::size_t k = 0; k < data_.curves.size(); ++k) {
        const RiskCurve& curve = data_.curves[k];
        if (curve.xs.empty()) continue;
        QPainterPath line;
        line.moveTo(at(curve.xs.front(), curve.probs.front()));
        for (std::size_t i = 1; i < curve.xs.size(); ++i)
            line.lineTo(at(curve.xs[i], curve.probs[i]));
        painter.setPen(curvePen(k));
        painter.drawPath(line);
        // The legend: a stretch of the line, then the name.
        painter.drawLine(QPointF(legendX, legendHeight / 2.0),
                         QPointF(legendX + 28, legendHeight / 2.0));
        painter.setPen(Qt::black);
        const int nameWidth = metrics.horizontalAdvance(curve.name);
        painter.drawText(QRectF(legendX + 32, 0, nameWidth + 2, legendHeight), Qt::AlignVCenter,
                         curve.name);
        legendX += 32 + nameWidth + 14;
    }
}

} // namespace varelto
