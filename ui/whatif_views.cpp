// The Sensitivity and Break-even tabs: the net return over a grid of two inputs, and across
// the whole range of one.

#include "analysis/break_even.h"
#include "analysis/sensitivity.h"
#include "ui/contrast.h"
#include "ui/input_units.h"
#include "ui/whatif_chart.h"
#include "ui/whatif_pane.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace varelto {

namespace {

// Shows how the net return per head varies, as a shaded grid over two inputs and as a curve over
// one. Choosing another input or step dispatches invalidate; the refresh methods then read the
// combo boxes and the case in inputs_, which must be set, and fill the widgets that the build
// methods made. The grid's cells carry their frames and bold type as item data, which MarkDelegate
// and fitGrid read, so fitGrid runs after the cells are filled. The chart keeps the data it is
// given and works out its scales anew at each paint.
constexpr int kGridRows = 7;
constexpr int kGridColumns = 5;
constexpr std::array<int, 5> kStepMultiples{1, 2, 5, 10, 25}; // of the input's arrow step

// A diverging palette that reads for the common colour-blindnesses: blue for a profit, orange
// for a loss, paler towards zero.
const QColor kProfit(0x21, 0x66, 0xac);
const QColor kLoss(0xb3, 0x58, 0x06);
const QColor kZero(0xf7, 0xf7, 0xf7);
// A darker grey than kZero, so that a cell without a value does not pass for one that breaks even.
const QColor kNoValue(0xd0, 0xd0, 0xd0);

// Mixes each channel linearly: t = 0 gives from, t = 1 gives to, and t must stay between them to
// keep the channels in range. Halfway from kZero to kProfit, red is 247 + (33 - 247) * 0.5 = 140,
// and the whole colour is (140, 175, 210).
QColor blend(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

// Separate bits, since the case's own cell may also be the one nearest to break-even; its mark is
// then 3 and both frames are drawn.
enum CellMark { markCurrent = 1, markBreakEven = 2 };
constexpr int kMarkRole = Qt::UserRole + 1;
// Kept apart from the item's font because fitGrid replaces that font whenever the size changes and
// needs to know which cell stays bold.
constexpr int kBoldRole = Qt::UserRole + 2;
constexpr int kSmallestFontPercent = 80;

// Frames the case on screen (solid) and the cells either side of break-even (dashed).
class MarkDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base class paints the background and the text first; frames drawn before it would be
        // covered.
        QStyledItemDelegate::paint(painter, option, index);
        const int marks = index.data(kMarkRole).toInt();
        if (!marks) return;
        // The view uses the same painter for the cells that follow, so the pens set here must not
        // outlast this cell.
        painter->save();
        if (marks & markBreakEven) {
            painter->setPen(QPen(Qt::black, 2, Qt::DashLine));
            painter->drawRect(option.rect.adjusted(2, 2, -2, -2));
        }
        if (marks & markCurrent) {
            painter->setPen(QPen(Qt::black, 3));
            // The pen is 3 pixels wide and centred on the line, and drawRect reaches one pixel
            // past the rectangle's right and bottom. Insets of 1 and 2 therefore put the stroke on
            // the outermost 3 pixels of the cell at each side, without spilling into its
            // neighbours.
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }
};

// The items follow inputTable, and the rest of the code casts an item's index to InputId, so the
// table's order must match the enum's.
void fillInputs(QComboBox* combo) {
    for (const InputDef& def : inputTable())
        combo->addItem(qs(shortCaption(def)), qs(def.id));
}

// A combo box without a choice reports -1, which would index before the table; the first input
// stands in for it.
int inputIndex(const QComboBox* combo) {
    return std::max(0, combo->currentIndex());
}

} // namespace

// --- Sensitivity ------------------------------------------------------------------------

void WhatIfPane::fillSteps(QComboBox* steps, int input) {
    const InputDef& def = inputTable()[input];
    // Clearing and refilling changes the current index, and each change would otherwise dispatch
    // an invalidate of its own.
    const QSignalBlocker block(steps);
    steps->clear();
    for (int multiple : kStepMultiples)
        steps->addItem(qs(displayText(def, def.arrowStep * multiple, fmt_)),
                       def.arrowStep * multiple);
}

QWidget* WhatIfPane::buildSensitivity() {
    auto* page = new QWidget;
    page->setObjectName("SensitivityPage");
    auto* choices = new QGridLayout;
    const std::array<const char*, 2> axisNames{"Rows", "Columns"};
    const std::array<InputId, 2> defaults{InputId::sellingPrice, InputId::rationCharge};
    // These are indexes into kStepMultiples, not multiples: 1 picks twice the arrow step for the
    // rows, 0 a single arrow step for the columns.
    const std::array<int, 2> defaultSteps{1, 0}; // $2.00 per CWT, $10.00 per ton
    for (int a = 0; a < 2; ++a) {
        axisInput_[a] = new QComboBox;
        axisInput_[a]->setObjectName(QString("%1Input").arg(axisNames[a]));
        axisInput_[a]->setAccessibleName(QString("%1: input").arg(axisNames[a]));
        fillInputs(axisInput_[a]);
        axisInput_[a]->setCurrentIndex(static_cast<int>(defaults[a]));
        axisStep_[a] = new QComboBox;
        axisStep_[a]->setObjectName(QString("%1Step").arg(axisNames[a]));
        axisStep_[a]->setAccessibleName(QString("%1: step").arg(axisNames[a]));
        // The list must be filled before the default step can be chosen from it. Both come before
        // the connections below, so building the page dispatches nothing.
        fillSteps(axisStep_[a], static_cast<int>(defaults[a]));
        axisStep_[a]->setCurrentIndex(defaultSteps[a]);
        choices->addWidget(new QLabel(axisNames[a]), a, 0);
        choices->addWidget(axisInput_[a], a, 1);
        choices->addWidget(new QLabel("step"), a, 2);
        choices->addWidget(axisStep_[a], a, 3);
        connect(axisInput_[a], &QComboBox::currentIndexChanged, this, [this, a](int input) {
            // Steps of the old input mean nothing for the new one, so they are replaced before the
            // refresh is asked for. As fillSteps blocks its signals, a change of input leads to
            // one dispatch, not several.
            fillSteps(axisStep_[a], std::max(0, input));
            dispatcher_.dispatch([this] { invalidate(); });
        });
        connect(axisStep_[a], &QComboBox::currentIndexChanged, this,
                [this] { dispatcher_.dispatch([this] { invalidate(); }); });
    }
    choices->setColumnStretch(1, 1);

    grid_ = new QTableWidget(kGridRows, kGridColumns);
    grid_->setObjectName("SensitivityGrid");
    grid_->setAccessibleName("Net return per head over two inputs");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A view does not take ownership of its delegate; the grid as parent is what deletes it.
    grid_->setItemDelegate(new MarkDelegate(grid_));
    grid_->installEventFilter(this);
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            // Items are made once and reused. refreshSensitivity and fitGrid use grid_->item
            // without a null test, so no cell may be left without one.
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

// Recomputes the table for the chosen axes and writes it into the existing items. The headers, by
// contrast, are new items each time, and the grid deletes those they replace.
void WhatIfPane::refreshSensitivity() {
    std::array<SensitivityAxis, 2> axes;
    for (int a = 0; a < 2; ++a) {
        const auto input = static_cast<InputId>(inputIndex(axisInput_[a]));
        axes[a] = axisAround(input, (*inputs_)[input], axisStep_[a]->currentData().toInt(),
                             a == 0 ? kGridRows : kGridColumns);
    }
    const SensitivityTable table = sensitivityTable(*inputs_, axes[0], axes[1], fmt_);
    // A refused table has no cells to read, so this branch blanks the grid, takes the frames off
    // and returns before anything below touches table.cells.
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

    // The largest amount, profit or loss, sets the scale of the shades. With cells from -50 to
    // 200, the 200 is full blue and the -50 a quarter of the way to orange. Shades are thus
    // relative to this grid and cannot be compared between two cases.
    double largest = 0.0;
    for (const auto& row : table.cells)
        for (const SensitivityCell& cell : row)
            if (cell.netReturn) largest = std::max(largest, std::abs(*cell.netReturn));

    const auto header = [this](const SensitivityAxis& axis, int k) {
        const auto& p = axis.positions[static_cast<std::size_t>(k)];
        return p ? valueWithUnit(inputDef(axis.input), *p, fmt_, true) : QString();
    };
    const auto where = [this](const SensitivityAxis& axis, int k) {
        const InputDef& def = inputDef(axis.input);
        return qs(shortCaption(def)) + ' ' +
               valueWithUnit(def, *axis.positions[static_cast<std::size_t>(k)], fmt_, false);
    };
    for (int r = 0; r < kGridRows; ++r) {
        // An axis may have fewer positions than the grid has lines; what is left over gets an
        // empty header and blank grey cells.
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
                // When each net return is zero, largest is zero too, and the test avoids dividing
                // 0 by 0.
                depth = largest > 0.0 ? std::abs(v) / largest : 0.0;
                ground = v == 0.0 ? kZero : blend(kZero, v > 0 ? kProfit : kLoss, depth);
                item->setText(qs(cell.text).trimmed());
                item->setToolTip(item->text());
            } else {
                // A cell without a net return either failed, and then says so with the reason in
                // its tooltip, or has nothing to show and stays blank.
                item->setText(cell.failure ? QStringLiteral("error") : QString());
                item->setToolTip(cell.failure ? qs(failureMessage(cell.failure->kind)) : QString());
            }
            // A screen reader reads the amount and where it stands in the table.
            item->setData(Qt::AccessibleTextRole,
                          item->text().isEmpty() ? QStringLiteral("no value") : item->text());
            item->setData(Qt::AccessibleDescriptionRole,
                          where(table.rows, r) + QStringLiteral(", ") + where(table.cols, c));
            item->setBackground(ground);
            // The ink follows the ground, since the shades run from near white to a dark blue or
            // orange.
            item->setForeground(inkOn(ground));
            item->setData(kBoldRole, cell.current);
            item->setData(kMarkRole,
                          (cell.current ? markCurrent : 0) | (cell.breakEven ? markBreakEven : 0));
        }
    }
    // Has to come after the loop: it measures the headers and texts and reads the bold flags just
    // set.
    fitGrid();
    gridNote_->setText(
        QString("Net return per head, $ (the form's Gross Returns Minus Costs). Rows: %1; "
                "columns: %2. Blue: a profit, orange: a loss. "
                "Solid frame: this case. Dashed frame: in each column, the cell whose net return "
                "is nearest to break-even (0).")
            .arg(inputTitle(inputDef(static_cast<InputId>(inputIndex(axisInput_[0])))),
                 inputTitle(inputDef(static_cast<InputId>(inputIndex(axisInput_[1]))))));
}

// Every amount shows whole: the columns are at least as wide as the widest amount or header,
// in a font stepped down to at most kSmallestFontPercent when the room is short; a grid that
// still does not fit scrolls. The room is worked out from the grid's own width, so that the
// font chosen does not change the room it was chosen for.
void WhatIfPane::fitGrid() {
    // Starts from the pane's font, not the grid's. The grid's is the result of the last fit, so
    // starting there would shrink the text a little more at each call and never let it grow back.
    QFont font = this->font();
    // pointSizeF is negative for a font sized in pixels; the pixel size is scaled then, here and
    // in the loop below.
    const double full = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    const int padding = 2 * grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const auto widestLine = [](const QFontMetrics& metrics, const QString& text) {
        int width = 0;
        for (const QString& line : text.split('\n'))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    // One width serves all columns, because the stretched header shares the room equally and the
    // widest text must fit whichever column it is in.
    const auto columnWidth = [&](const QFont& f) {
        QFont bold = f;
        bold.setBold(true);
        const QFontMetrics metrics(bold); // bold is the wider; the case's own cell is bold
        int width = 0;
        for (int c = 0; c < grid_->columnCount(); ++c) {
            if (const QTableWidgetItem* h = grid_->horizontalHeaderItem(c))
                width = std::max(width, widestLine(metrics, h->text()));
            for (int r = 0; r < grid_->rowCount(); ++r)
                width = std::max(width, metrics.horizontalAdvance(grid_->item(r, c)->text()));
        }
        return width + padding;
    };
    const auto rowHeaderWidth = [&](const QFont& f) {
        const QFontMetrics metrics(f);
        int width = 0;
        for (int r = 0; r < grid_->rowCount(); ++r)
            if (const QTableWidgetItem* h = grid_->verticalHeaderItem(r))
                width = std::max(width, widestLine(metrics, h->text()));
        return width + padding;
    };
    const int inside = grid_->contentsRect().width();
    int width = 0;
    // Tries 100, 95, 90, 85 and 80 percent and stops at the first that fits: a 10-point font goes
    // no lower than 8. If none fits, font and width keep the values of the last try.
    for (int percent = 100; percent >= kSmallestFontPercent; percent -= 5) {
        if (font.pointSizeF() > 0)
            font.setPointSizeF(full * percent / 100.0);
        else
            font.setPixelSize(std::max(1, static_cast<int>(full * percent / 100)));
        width = columnWidth(font);
        // With 5 columns of 84 pixels and a row header of 70, the grid needs 490 and fits in 500;
        // at 88 a column it needs 510, and the next smaller font is tried.
        if (width * grid_->columnCount() + rowHeaderWidth(font) <= inside) break;
    }
    if (grid_->font() != font) grid_->setFont(font);
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c) {
            QTableWidgetItem* item = grid_->item(r, c);
            // An item's own font overrides the grid's, so the new size has to be given to each
            // item along with its weight. Unchanged fonts are skipped to spare needless updates.
            QFont f = font;
            f.setBold(item->data(kBoldRole).toBool());
            if (item->font() != f) item->setFont(f);
        }
    // The stretched columns cannot become narrower than this, which is what makes the grid scroll
    // instead of cutting amounts off.
    grid_->horizontalHeader()->setMinimumSectionSize(width);
}

// --- Break-even -------------------------------------------------------------------------

QWidget* WhatIfPane::buildBreakEven() {
    auto* page = new QWidget;
    page->setObjectName("BreakEvenPage");
    chartInput_ = new QComboBox;
    chartInput_->setObjectName("ChartInput");
    chartInput_->setAccessibleName("Net return per head against");
    fillInputs(chartInput_);
    chartInput_->setCurrentIndex(static_cast<int>(InputId::sellingPrice));
    connect(chartInput_, &QComboBox::currentIndexChanged, this,
            [this] { dispatcher_.dispatch([this] { invalidate(); }); });
    chart_ = new BreakEvenChart;
    chart_->setObjectName("BreakEvenChart");
    chart_->setAccessibleName("Chart of the net return per head");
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
    chartData.xTitle = inputTitle(def);
    // The chart keeps this function and calls it while painting, after this method has returned,
    // so def must refer to an entry that lives on. Rounding matters: with a scale of 100, 1.15 *
    // 100 comes to just under 115 in a double, and a plain cast would give 114.
    chartData.xText = [this, &def](double v) {
        return qs(displayText(def, static_cast<std::int32_t>(std::lround(v * def.scale)), fmt_));
    };
    // The chart takes its x range from the first and last point, so the samples have to come in
    // order of position.
    for (const NetReturnPoint& point : scan.samples)
        chartData.points.emplace_back(shownValue(def, point.position), point.netReturn);
    for (std::int32_t position : scan.breakEvens)
        chartData.breakEvens.push_back(shownValue(def, position));
    // Without a net return for the case there is no height to put the ring at, so current stays
    // empty and the chart leaves the ring out.
    if (scan.currentReturn)
        chartData.current = QPointF(shownValue(def, scan.current), *scan.currentReturn);
    chart_->setData(std::move(chartData));
    const QString note = qs(breakEvenNote(scan, fmt_)) +
                         QString(" (%1 in %2, the net return in $ per head; the ring is this case, "
                                 "the diamonds break even.)")
                             .arg(qs(shortCaption(def)), unitOf(def));
    chartNote_->setText(note);
    chart_->setAccessibleDescription(note); // the chart in words
}

// --- the chart ----------------------------------------------------------------------------

BreakEvenChart::BreakEvenChart(QWidget* parent) : QWidget(parent) {
    setMinimumSize(220, 180);
    // The background is filled from the palette's Window colour, so the white set below takes
    // effect only with this on.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void BreakEvenChart::setData(ChartData data) {
    data_ = std::move(data);
    update();
}

// Returns evenly spaced round values that enclose lo to hi. For -30 to 170 and at most 5 ticks,
// the rough step is 50; a step of 50 would need 6 ticks, from -50 to 200, so the search goes on to
// 100, which gives -100, 0, 100 and 200.
std::vector<double> niceTicks(double lo, double hi, int maxTicks) {
    // Written as a negation so that NaN ends here too. Two values come back even then, so a caller
    // may use front and back.
    if (!(hi > lo) || maxTicks < 2) return {lo, hi};
    const double rough = (hi - lo) / (maxTicks - 1);
    // The power of ten at or below the rough step, so the search starts no higher than the
    // smallest step that could do.
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    // The smallest round step at least as large as the rough one whose ticks, widened to
    // multiples of it, still number at most maxTicks (a range across zero may need 3).
    double step = power;
    for (int decade = 0; decade < 30; ++decade, power *= 10.0) {
        bool found = false;
        for (const double m : {1.0, 2.0, 5.0}) {
            step = m * power;
            if (step >= rough && std::ceil(hi / step) - std::floor(lo / step) + 1 <= maxTicks) {
                found = true;
                break;
            }
        }
        if (found) break;
    }
    std::vector<double> ticks;
    const auto first = static_cast<long long>(std::floor(lo / step));
    const auto last = static_cast<long long>(std::ceil(hi / step));
    // Each tick is a multiple of the step, not the previous tick plus a step, so rounding errors
    // do not add up along the axis.
    for (long long k = first; k <= last; ++k)
        ticks.push_back(static_cast<double>(k) * step + 0.0); // + 0.0: no "-0"
    return ticks;
}

void BreakEvenChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (data_.points.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, "No budget in this range");
        return;
    }
    // Both ends start at zero, which keeps the break-even line in the plot even when each return
    // is a profit: returns of 40 to 90 give a range of 0 to 90.
    double y0 = 0.0, y1 = 0.0;
    for (const QPointF& p : data_.points) {
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    // Allows about one tick for every three text lines of height, so that the labels stay apart.
    const std::vector<double> yTicks = niceTicks(y0, y1, std::max(2, height() / (3 * line)));
    y0 = yTicks.front();
    y1 = yTicks.back();
    // Returns that are all zero give a range without height; at() would then divide by zero.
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
    // Below the plot this leaves three text lines and 6 pixels for the tick texts and the title.
    // With a line of 16 and tick texts 40 wide, left is 68, and a widget of 220 by 180 leaves a
    // plot of 140 by 110.
    const QRectF plot(left, line, width() - left - 12, height() - 4 * line - 6);
    // Maps a value to a pixel. The y part is subtracted from the bottom because widget coordinates
    // grow downwards: y0 lands on the bottom edge and y1 on the top.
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
    // Gives each label twice the width of the last one: a plot 300 wide with labels of 40 allows 3
    // ticks. The inner max keeps an empty label from causing a division by zero.
    const int xCount = std::max(2, static_cast<int>(plot.width()) /
                                       std::max(1, 2 * metrics.horizontalAdvance(xText(x1))));
    const double textTop = plot.bottom() + 3;
    for (double v : niceTicks(x0, x1, xCount)) {
        // niceTicks reaches beyond the range, and the x axis, unlike the y axis, is not widened to
        // match. Ticks outside the plot are dropped, with a small margin for rounding at the ends.
        if (v < x0 - 1e-9 || v > x1 + 1e-9) continue;
        const QPointF p = at(v, y0);
        painter.drawLine(p, p + QPointF(0, 3));
        const QString text = xText(v);
        const double w = metrics.horizontalAdvance(text);
        // Centred under its tick, but shifted inwards where it would run over the widget's edge.
        const double x = std::clamp(p.x() - w / 2, 0.0, width() - w);
        painter.drawText(QRectF(x, textTop, w, line), Qt::AlignCenter, text);
    }
    painter.drawText(QRectF(plot.left(), textTop + line, plot.width(), line), Qt::AlignHCenter,
                     data_.xTitle);
    painter.save();
    // The origin moves to the left edge at the plot's mid-height before the turn, so a rectangle
    // centred on zero along the turned x axis is centred on the plot.
    painter.translate(2, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), line), Qt::AlignCenter, kYTitle);
    painter.restore();

    QPainterPath curve;
    curve.moveTo(at(data_.points.front().x(), data_.points.front().y()));
    for (const QPointF& p : data_.points)
        curve.lineTo(at(p.x(), p.y()));
    painter.setPen(QPen(QColor(0x21, 0x66, 0xac), 2));
    // Drawn while the painter has no brush; with one, drawPath would also fill the area under the
    // curve.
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
    const QColor loss(0xb3, 0x58, 0x06);
    painter.setPen(QPen(loss, 1));
    painter.setBrush(loss);
    for (double x : data_.breakEvens) {
        // Placed at zero, not at a sampled return, so the diamond sits exactly on the line. Its
        // half-width of 5 is less than the ring's radius of 7, so the ring still shows around it
        // when the case itself breaks even.
        const QPointF p = at(x, 0.0);
        painter.drawPolygon(QPolygonF(
            {p + QPointF(0, -5), p + QPointF(5, 0), p + QPointF(0, 5), p + QPointF(-5, 0)}));
    }
}

} // namespace varelto
