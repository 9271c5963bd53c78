// The Sensitivity tab: the net return over a grid of two inputs, each cell shaded by its
// amount.

#include "ui/whatif_sensitivity_tab.h"

#include "analysis/sensitivity.h"
#include "ui/contrast.h"
#include "ui/input_units.h"
#include "ui/net_return_colours.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace varelto {

namespace {

constexpr int kGridRows = 7;
constexpr int kGridColumns = 5;
constexpr std::array<int, 5> kStepMultiples{1, 2, 5, 10, 25}; // of the input's arrow step

QColor blend(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

enum CellMark { markCurrent = 1, markBreakEven = 2 };
constexpr int kMarkRole = Qt::UserRole + 1;
constexpr int kBoldRole = Qt::UserRole + 2;
constexpr int kSmallestFontPercent = 80;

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

} // namespace

SensitivityTab::SensitivityTab(const LocaleFormat& fmt, Dispatcher& dispatcher,
                               std::function<void()> changed, QWidget* parent)
    : QWidget(parent), fmt_(fmt), dispatcher_(dispatcher), changed_(std::move(changed)) {
    setObjectName("SensitivityPage");
    auto* choices = new QGridLayout;
    const std::array<const char*, 2> axisNames{"Rows", "Columns"};
    const std::array<InputId, 2> defaults{InputId::sellingPrice, InputId::rationCharge};
    const std::array<int, 2> defaultSteps{1, 0}; // $2.00 per CWT, $10.00 per ton
    for (int a = 0; a < 2; ++a) {
        axisInput_[a] = new QComboBox;
        axisInput_[a]->setObjectName(QString("%1Input").arg(axisNames[a]));
        axisInput_[a]->setAccessibleName(QString("%1: input").arg(axisNames[a]));
        fillInputChoices(axisInput_[a]);
        axisInput_[a]->setCurrentIndex(static_cast<int>(defaults[a]));
        axisStep_[a] = new QComboBox;
        axisStep_[a]->setObjectName(QString("%1Step").arg(axisNames[a]));
        axisStep_[a]->setAccessibleName(QString("%1: step").arg(axisNames[a]));
        fillSteps(axisStep_[a], static_cast<int>(defaults[a]));
        axisStep_[a]->setCurrentIndex(defaultSteps[a]);
        choices->addWidget(new QLabel(axisNames[a]), a, 0);
        choices->addWidget(axisInput_[a], a, 1);
        choices->addWidget(new QLabel("step"), a, 2);
        choices->addWidget(axisStep_[a], a, 3);
        connect(axisInput_[a], &QComboBox::currentIndexChanged, this, [this, a](int input) {
            fillSteps(axisStep_[a], std::max(0, input));
            dispatcher_.dispatch(changed_);
        });
        connect(axisStep_[a], &QComboBox::currentIndexChanged, this,
                [this] { dispatcher_.dispatch(changed_); });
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
    grid_->setItemDelegate(new MarkDelegate(grid_));
    grid_->installEventFilter(this);
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(r, c, item);
        }

    gridNote_ = new QLabel;
    gridNote_->setObjectName("SensitivityNote");
    gridNote_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(grid_, 1);
    layout->addWidget(gridNote_);
}

void SensitivityTab::fillSteps(QComboBox* steps, int input) {
    const InputDef& def = inputTable()[input];
    const QSignalBlocker block(steps);
    steps->clear();
    for (int multiple : kStepMultiples)
        steps->addItem(qs(displayText(def, def.arrowStep * multiple, fmt_)),
                       def.arrowStep * multiple);
}

bool SensitivityTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::Resize) fitGrid();
    return QWidget::eventFilter(watched, event);
}

void SensitivityTab::refresh(const BudgetInputs& inputs) {
    std::array<SensitivityAxis, 2> axes;
    for (int a = 0; a < 2; ++a) {
        const InputId input = chosenInput(axisInput_[a]);
        axes[a] = axisAround(input, (inputs)[input], axisStep_[a]->currentData().toInt(),
                             a == 0 ? kGridRows : kGridColumns);
    }
    const SensitivityTable table = sensitivityTable(inputs, axes[0], axes[1], fmt_);
    if (table.refusal != TableRefusal::none) {
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                QTableWidgetItem* item = grid_->item(r, c);
                item->setText({});
                item->setBackground(kNoValueColour);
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
        return p ? qs(valueWithUnit(inputDef(axis.input), *p, fmt_, "\n")) : QString();
    };
    const auto where = [this](const SensitivityAxis& axis, int k) {
        const InputDef& def = inputDef(axis.input);
        return qs(shortCaption(def)) + ' ' +
               qs(valueWithUnit(def, *axis.positions[static_cast<std::size_t>(k)], fmt_));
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
                item->setBackground(kNoValueColour);
                item->setData(kMarkRole, 0);
                continue;
            }
            const SensitivityCell& cell = table.cells[r][c];
            QColor ground = kNoValueColour;
            double depth = 0.0;
            if (cell.netReturn) {
                const double v = *cell.netReturn;
                depth = largest > 0.0 ? std::abs(v) / largest : 0.0;
                ground = v == 0.0 ? kZeroColour
                                  : blend(kZeroColour, v > 0 ? kProfitColour : kLossColour, depth);
                item->setText(qs(cell.text).trimmed());
                item->setToolTip(item->text());
            } else {
                item->setText(cell.failure ? QStringLiteral("error") : QString());
                item->setToolTip(cell.failure ? qs(failureMessage(cell.failure->kind)) : QString());
            }
            // A screen reader reads the amount and where it stands in the table.
            item->setData(Qt::AccessibleTextRole,
                          item->text().isEmpty() ? QStringLiteral("no value") : item->text());
            item->setData(Qt::AccessibleDescriptionRole,
                          where(table.rows, r) + QStringLiteral(", ") + where(table.cols, c));
            item->setBackground(ground);
            item->setForeground(inkOn(ground));
            item->setData(kBoldRole, cell.current);
            item->setData(kMarkRole,
                          (cell.current ? markCurrent : 0) | (cell.breakEven ? markBreakEven : 0));
        }
    }
    fitGrid();
    gridNote_->setText(
        QString("Net return per head, $ (the form's Gross Returns Minus Costs). Rows: %1; "
                "columns: %2. Blue: a profit, orange: a loss. "
                "Solid frame: this case. Dashed frame: in each column, the cell whose net return "
                "is nearest to break-even (0).")
            .arg(qs(inputTitle(inputDef(chosenInput(axisInput_[0])))),
                 qs(inputTitle(inputDef(chosenInput(axisInput_[1]))))));
}

// Every amount shows whole: the columns are at least as wide as the widest amount or header,
// in a font stepped down to at most kSmallestFontPercent when the room is short; a grid that
// still does not fit scrolls. The room is worked out from the grid's own width, so that the
// font chosen does not change the room it was chosen for.
void SensitivityTab::fitGrid() {
    QFont font = this->font();
    const double full = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    const int padding = 2 * grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const auto widestLine = [](const QFontMetrics& metrics, const QString& text) {
        int width = 0;
        for (const QString& line : text.split('\n'))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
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
    for (int percent = 100; percent >= kSmallestFontPercent; percent -= 5) {
        if (font.pointSizeF() > 0)
            font.setPointSizeF(full * percent / 100.0);
        else
            font.setPixelSize(std::max(1, static_cast<int>(full * percent / 100)));
        width = columnWidth(font);
        if (width * grid_->columnCount() + rowHeaderWidth(font) <= inside) break;
    }
    if (grid_->font() != font) grid_->setFont(font);
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c) {
            QTableWidgetItem* item = grid_->item(r, c);
            QFont f = font;
            f.setBold(item->data(kBoldRole).toBool());
            if (item->font() != f) item->setFont(f);
        }
    grid_->horizontalHeader()->setMinimumSectionSize(width);
}

} // namespace varelto
