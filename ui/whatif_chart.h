#pragma once
// The Break-even tab's chart: the net return per head against one input across its range,
// drawn with QPainter. Points are (shown value, net return); the break-even points and the
// case on screen are marked.

#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace varelto {

struct ChartData {
    std::vector<QPointF> points;    // ascending x; cases whose budget fails are left out
    std::vector<double> breakEvens; // x of each break-even point
    std::optional<QPointF> current;
    QString xTitle;
    QString xLowText, xHighText; // the ends of the range as the input's box shows them
};

class BreakEvenChart : public QWidget {
  public:
    explicit BreakEvenChart(QWidget* parent = nullptr);
    void setData(ChartData data);
    const ChartData& data() const { return data_; }

    // Money texts for the y axis: min, 0, max.
    std::function<QString(double)> moneyText;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ChartData data_;
};

} // namespace varelto
