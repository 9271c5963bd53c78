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
    QString xTitle;                       // "Selling price ($ per CWT)"
    std::function<QString(double)> xText; // a tick of the x axis as the input's box shows it
};

class BreakEvenChart : public QWidget {
  public:
    explicit BreakEvenChart(QWidget* parent = nullptr);
    void setData(ChartData data);
    const ChartData& data() const { return data_; }

    // Money texts for the y axis ticks.
    std::function<QString(double)> moneyText;
    static constexpr const char* kYTitle = "Net return ($ per head)";

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ChartData data_;
};

} // namespace varelto
