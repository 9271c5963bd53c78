#pragma once
// The Risk tab's chart: for each strategy the chance that the net return per head is at most x
// (a cumulative curve), drawn with QPainter in the screen model's line styles, round ticks on
// both axes (0 among them) and both axis titles; the loss side (x below 0) is shaded, and 0
// and the target are marked.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace varelto {

struct RiskCurve {
    QString name;              // "Cash"
    std::vector<double> xs;    // ascending net returns per head
    std::vector<double> probs; // P(net <= x), same length
};

struct RiskChartData {
    std::vector<RiskCurve> curves;
    double target = 0.0;
};

class RiskChart : public QWidget {
  public:
    explicit RiskChart(QWidget* parent = nullptr);
    // The curves, and the text that stands in for the picture (the accessible description).
    void setData(RiskChartData data, const QString& textAlternative);
    const RiskChartData& data() const { return data_; }

    std::function<QString(double)> moneyText;

    // The pen of curve k: a colour and a dash pattern, both different for the first four.
    static QPen curvePen(std::size_t k);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    RiskChartData data_;
};

} // namespace varelto
