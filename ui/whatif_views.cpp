// The Sensitivity and Break-even tabs: the net return over a grid of two inputs, and across
// the whole range of one.

#include "analysis/break_even.h"
#include "analysis/sensitivity.h"
#include "ui/whatif_chart.h"
#include "ui/whatif_pane.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace varelto {

namespace {

constexpr int kGridRows = 7;
constexpr int kGridColumns = 5;
constexpr std::array<int, 5> kStepMultiples{1, 2, 5, 10, 25}; // of the input's arrow step

// A diverging palette that reads for the common colour-blindnesses: blue for a profit, orange
// for a loss, paler towards zero.
const QColor kProfit(0x21, 0x66, 0xac);
const QColor kLoss(0xb3, 0x58, 0x06);
const QColor kZero(0xf7, 0xf7, 0xf7);
const QColor kNoValue(0xd0, 0xd0, 0xd0);

QColor blend(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

enum CellMark { markCurrent = 1, markBreakEven = 2 };
constexpr int kMarkRole = Qt::UserRole + 1;

// Frames the case on screen (solid) and the cells either side of break-even (dashed).
class MarkDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int marks = index.data(kMarkRole).toInt();
        if (!marks) return;
        painter->save();
        if (marks & markBreakEven) {
            painter->setPen(QPen(Qt::black, 2, Qt::DashLine));
            painter->drawRect(option.rect.adjusted(2, 2, -2, -2));
        }
        if (marks & markCurrent) {
            painter->setPen(QPen(Qt::black, 3));
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }
};

void fillInputs(QComboBox* combo) {
    for (const InputDef& def : inputTable())
        combo->addItem(qs(shortCaption(def)), qs(def.id));
}

int inputIndex(const QComboBox* combo) {
    return std::max(0, combo->currentIndex());
}

} // namespace

// --- Sensitivity ------------------------------------------------------------------------

void WhatIfPane::fillSteps(QComboBox* steps, int input) {
    const InputDef& def = inputTable()[input];
    const QSignalBlocker block(steps);
    steps->clear();
    for (int multiple : kStepMultiples)
        steps->addItem(qs(displayText(def, def.smallStep * multiple, fmt_)),
                       def.smallStep * multiple);
}

QWidget* WhatIfPane::buildSensitivity() {
    auto* page = new QWidget;
    page->setObjectName("SensitivityPage");
    auto* choices = new QGridLayout;
    const std::array<const char*, 2> axisNames{"Rows", "Columns"};
    const std::array<InputId, 2> defaults{InputId::SellPrice, InputId::rationCharge};
    const std::array<int, 2> defaultSteps{1, 0}; // $2.00 per CWT, $10.00 per ton
    for (int a = 0; a < 2; ++a) {
        axisInput_[a] = new QComboBox;
        axisInput_[a]->setObjectName(QString("%1Input").arg(axisNames[a]));
        fillInputs(axisInput_[a]);
        axisInput_[a]->setCurrentIndex(static_cast<int>(defaults[a]));
        axisStep_[a] = new QComboBox;
        axisStep_[a]->setObjectName(QString("%1Step").arg(axisNames[a]));
        fillSteps(axisStep_[a], static_cast<int>(defaults[a]));
        axisStep_[a]->setCurrentIndex(defaultSteps[a]);
        choices->addWidget(new QLabel(axisNames[a]), a, 0);
        choices->addWidget(axisInput_[a], a, 1);
        choices->addWidget(new QLabel("step"), a, 2);
        choices->addWidget(axisStep_[a], a, 3);
        connect(axisInput_[a], &QComboBox::currentIndexChanged, this, [this, a](int input) {
            fillSteps(axisStep_[a], std::max(0, input));
            dispatcher_.dispatch([this] { invalidate(); });
        });
        connect(axisStep_[a], &QComboBox::currentIndexChanged, this,
                [this] { dispatcher_.dispatch([this] { invalidate(); }); });
    }
    choices->setColumnStretch(1, 1);

    grid_ = new QTableWidget(kGridRows, kGridColumns);
    grid_->setObjectName("SensitivityGrid");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->setItemDelegate(new MarkDelegate(grid_));
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(r, c, item);
        }

    gridNote_ = new QLabel;
    gridNote_->setObjectName("SensitivityNote");
    gridNote_->setWordWrap(true);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(choices);
    layout->addWidget(grid_, 1);
    layout->addWidget(gridNote_);
    return page;
}

void WhatIfPane::refreshSensitivity() {
    std::array<SensitivityAxis, 2> axes;
    for (int a = 0; a < 2; ++a) {
        const auto input = static_cast<InputId>(inputIndex(axisInput_[a]));
        axes[a] = axisAround(input, (*inputs_)[input], axisStep_[a]->currentData().toInt(),
                             a == 0 ? kGridRows : kGridColumns);
    }
    const SensitivityTable table = sensitivityTable(*inputs_, axes[0], axes[1], fmt_);
    if (table.refusal != TableRefusal::none) {
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                QTableWidgetItem* item = grid_->item(r, c);
                item->setText({});
                item->setBackground(kNoValue);
                item->setData(kMarkRole, 0);
            }
        gridNote_->setText(table.refusal == TableRefusal::sameInput
                               ? "Choose two different inputs for the rows and the columns."
                               : "The table would be too large.");
        return;
    }

    double largest = 0.0;
    for (const auto& row : table.cells)
        for (const SensitivityCell& cell : row)
            if (cell.netReturn) largest = std::max(largest, std::abs(*cell.netReturn));

    const auto header = [this](const SensitivityAxis& axis, int k) {
        const auto& p = axis.positions[static_cast<std::size_t>(k)];
        return p ? qs(displayText(inputDef(axis.input), *p, fmt_)) : QString();
    };
    for (int r = 0; r < kGridRows; ++r) {
        const bool rowThere = r < static_cast<int>(table.rows.positions.size());
        grid_->setVerticalHeaderItem(r,
                                     new QTableWidgetItem(rowThere ? header(table.rows, r) : ""));
        for (int c = 0; c < kGridColumns; ++c) {
            const bool colThere = c < static_cast<int>(table.cols.positions.size());
            if (r == 0)
                grid_->setHorizontalHeaderItem(
                    c, new QTableWidgetItem(colThere ? header(table.cols, c) : ""));
            QTableWidgetItem* item = grid_->item(r, c);
            if (!rowThere || !colThere) {
                item->setText({});
                item->setBackground(kNoValue);
                item->setData(kMarkRole, 0);
                continue;
            }
            const SensitivityCell& cell = table.cells[r][c];
            QColor ground = kNoValue;
            double depth = 0.0;
            if (cell.netReturn) {
                const double v = *cell.netReturn;
                depth = largest > 0.0 ? std::abs(v) / largest : 0.0;
                ground = v == 0.0 ? kZero : blend(kZero, v > 0 ? kProfit : kLoss, depth);
                item->setText(qs(cell.text).trimmed());
            } else {
                item->setText(cell.failure ? QStringLiteral("error") : QString());
                if (cell.failure) item->setToolTip(qs(failureMessage(cell.failure->kind)));
            }
            item->setBackground(ground);
            item->setForeground(depth > 0.55 ? Qt::white : Qt::black);
            QFont font = item->font();
            font.setBold(cell.current);
            item->setFont(font);
            item->setData(kMarkRole,
                          (cell.current ? markCurrent : 0) | (cell.breakEven ? markBreakEven : 0));
        }
    }
    gridNote_->setText(QString("Net return per head. Rows: %1, columns: %2. Blue: a profit, "
                               "orange: a loss. Solid frame: this case; dashed: break-even.")
                           .arg(axisInput_[0]->currentText(), axisInput_[1]->currentText()));
}

// --- Break-even -------------------------------------------------------------------------

QWidget* WhatIfPane::buildBreakEven() {
    auto* page = new QWidget;
    page->setObjectName("BreakEvenPage");
    chartInput_ = new QComboBox;
    chartInput_->setObjectName("ChartInput");
    fillInputs(chartInput_);
    chartInput_->setCurrentIndex(static_cast<int>(InputId::SellPrice));
    connect(chartInput_, &QComboBox::currentIndexChanged, this,
            [this] { dispatcher_.dispatch([this] { invalidate(); }); });
    chart_ = new BreakEvenChart;
    chart_->setObjectName("BreakEvenChart");
    chart_->moneyText = [this](double v) { return money(v); };
    chartNote_ = new QLabel;
    chartNote_->setObjectName("BreakEvenNote");
    chartNote_->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel("Net return per head against"));
    choice->addWidget(chartInput_, 1);
    layout->addLayout(choice);
    layout->addWidget(chart_, 1);
    layout->addWidget(chartNote_);
    return page;
}

void WhatIfPane::refreshBreakEven() {
    const auto input = static_cast<InputId>(inputIndex(chartInput_));
    const InputDef& def = inputDef(input);
    const BreakEvenScan scan = breakEvenScan(*inputs_, input, fmt_);
    ChartData chartData;
    chartData.xTitle = qs(shortCaption(def));
    chartData.xLowText = qs(displayText(def, def.minPos, fmt_));
    chartData.xHighText = qs(displayText(def, def.maxPos, fmt_));
    for (const NetReturnPoint& point : scan.samples)
        chartData.points.emplace_back(shownValue(def, point.position), point.netReturn);
    for (std::int32_t position : scan.breakEvens)
        chartData.breakEvens.push_back(shownValue(def, position));
    if (scan.currentReturn)
        chartData.current = QPointF(shownValue(def, scan.current), *scan.currentReturn);
    chart_->setData(std::move(chartData));
    chartNote_->setText(qs(breakEvenNote(scan, fmt_)));
}

// --- the chart ----------------------------------------------------------------------------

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
    double x0 = data_.points.front().x(), x1 = data_.points.back().x();
    double y0 = 0.0, y1 = 0.0;
    for (const QPointF& p : data_.points) {
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    if (x1 <= x0) x1 = x0 + 1.0;
    if (y1 <= y0) y1 = y0 + 1.0;

    const QFontMetrics metrics(font());
    const auto yText = [this](double v) { return moneyText ? moneyText(v) : QString::number(v); };
    const int left =
        8 + std::max({metrics.horizontalAdvance(yText(y0)), metrics.horizontalAdvance(yText(y1)),
                      metrics.horizontalAdvance(yText(0.0))});
    const QRectF plot(left, metrics.height(), width() - left - 12,
                      height() - 3 * metrics.height() - 6);
    const auto at = [&](double x, double y) {
        return QPointF(plot.left() + (x - x0) / (x1 - x0) * plot.width(),
                       plot.bottom() - (y - y0) / (y1 - y0) * plot.height());
    };

    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRect(plot);
    painter.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    painter.drawLine(at(x0, 0.0), at(x1, 0.0));

    painter.setPen(Qt::black);
    for (double v : {y0, 0.0, y1}) {
        const QPointF p = at(x0, v);
        painter.drawText(QRectF(0, p.y() - metrics.height() / 2.0, left - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, yText(v));
    }
    const double textTop = plot.bottom() + 2;
    painter.drawText(QRectF(plot.left(), textTop, plot.width(), metrics.height()), Qt::AlignLeft,
                     data_.xLowText);
    painter.drawText(QRectF(plot.left(), textTop, plot.width(), metrics.height()), Qt::AlignRight,
                     data_.xHighText);
    painter.drawText(
        QRectF(plot.left(), textTop + metrics.height(), plot.width(), metrics.height()),
        Qt::AlignHCenter, data_.xTitle);

    QPainterPath line;
    line.moveTo(at(data_.points.front().x(), data_.points.front().y()));
    for (const QPointF& p : data_.points)
        line.lineTo(at(p.x(), p.y()));
    painter.setPen(QPen(QColor(0x21, 0x66, 0xac), 2));
    painter.drawPath(line);

    painter.setPen(QPen(QColor(0xb3, 0x58, 0x06), 2));
    painter.setBrush(QColor(0xb3, 0x58, 0x06));
    for (double x : data_.breakEvens) {
        const QPointF p = at(x, 0.0);
        painter.drawLine(QPointF(p.x(), plot.top()), QPointF(p.x(), plot.bottom()));
        painter.drawEllipse(p, 4, 4);
    }
    if (data_.current) {
        const QPointF p = at(data_.current->x(), data_.current->y());
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawLine(QPointF(p.x(), plot.top()), QPointF(p.x(), plot.bottom()));
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(p, 5, 5);
    }
}

} // namespace varelto
