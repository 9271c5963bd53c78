// The Break-even tab: the net return per head across the whole range of one input, as a chart
// and in words.

#include "ui/whatif_break_even_tab.h"

#include "analysis/break_even.h"
#include "ui/input_units.h"
#include "ui/whatif_chart.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace varelto {

BreakEvenTab::BreakEvenTab(const LocaleFormat& fmt, Dispatcher& dispatcher,
                           std::function<void()> changed, QWidget* parent)
    : QWidget(parent), fmt_(fmt), dispatcher_(dispatcher), changed_(std::move(changed)) {
    setObjectName("BreakEvenPage");
    chartInput_ = new QComboBox;
    chartInput_->setObjectName("ChartInput");
    chartInput_->setAccessibleName("Net return per head against");
    fillInputChoices(chartInput_);
    // The index is cast from InputId, so the list has to follow that enum's order. Set before the
    // connect below, the default choice does not run changed_.
    chartInput_->setCurrentIndex(static_cast<int>(InputId::sellingPrice));
    connect(chartInput_, &QComboBox::currentIndexChanged, this,
            [this] { dispatcher_.dispatch(changed_); });
    chart_ = new BreakEvenChart;
    chart_->setObjectName("BreakEvenChart");
    chart_->setAccessibleName("Chart of the net return per head");
    chart_->moneyText = [this](double v) { return qs(formatMoney(v, fmt_, Padding::none)); };
    chartNote_ = new QLabel;
    chartNote_->setObjectName("BreakEvenNote");
    chartNote_->setWordWrap(true);
    // The widgets are made without a parent; the layout built on this tab adopts them, the nested
    // row's included, so Qt deletes them with the tab.
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel("Net return per head against"));
    choice->addWidget(chartInput_, 1);
    layout->addLayout(choice);
    layout->addWidget(chart_, 1);
    layout->addWidget(chartNote_);
}

// The scan works in integer positions and the chart in shown values, so positions pass through
// shownValue on their way into chartData.
void BreakEvenTab::refresh(const BudgetInputs& inputs) {
    const InputId input = chosenInput(chartInput_);
    const InputDef& def = inputDef(input, ranges_);
    const BreakEvenScan scan = breakEvenScan(inputs, input, ranges_);
    ChartData chartData;
    chartData.xTitle = qs(inputTitle(def));
    // The chart keeps this function for later repaints, so what def refers to has to outlive this
    // call. Rounding absorbs floating-point error: at scale 100, 1.15 * 100 comes out just under
    // 115, and lround still gives 115.
    chartData.xText = [this, &def](double v) {
        return qs(displayText(def, static_cast<std::int32_t>(std::lround(v * def.scale)), fmt_));
    };
    // The chart takes its x range from the first and last points, so the samples have to run
    // upwards in position.
    for (const NetReturnPoint& point : scan.samples)
        chartData.points.emplace_back(shownValue(def, point.position), point.netReturn);
    for (std::int32_t position : scan.breakEvens)
        chartData.breakEvens.push_back(shownValue(def, position));
    // Without a return for the current case, current stays unset and the chart draws no ring.
    if (scan.currentReturn)
        chartData.current = QPointF(shownValue(def, scan.current), *scan.currentReturn);
    chart_->setData(std::move(chartData));
    const QString note = qs(breakEvenNote(scan, fmt_)) +
                         QString(" (%1 in %2, the net return in $ per head; the ring is this case, "
                                 "the diamonds break even.)")
                             .arg(qs(shortCaption(def)), qs(unitOf(def)));
    chartNote_->setText(note);
    chart_->setAccessibleDescription(note); // the chart in words
}

} // namespace varelto
