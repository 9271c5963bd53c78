// The Sensitivity tab: the net return over a grid of two inputs, each cell shaded by its
// amount.

#include "ui/whatif_sensitivity_tab.h"

#include "screen/whatif_sensitivity.h"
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

// The grid keeps this size for its whole life. A view with fewer headers or cells leaves the rest
// of the grid blank.
constexpr int kGridRows = kSensitivityRows;
constexpr int kGridColumns = kSensitivityColumns;

// Bits, so that one cell can carry both marks: 1 | 2 = 3 draws both frames.
enum CellMark { markCurrent = 1, markBreakEven = 2 };
// Written by refresh and read by MarkDelegate. The bold flag below it is read by fitGrid, which
// turns it into a font.
constexpr int kMarkRole = Qt::UserRole + 1;
constexpr int kBoldRole = Qt::UserRole + 2;
constexpr int kSmallestFontPercent = 80;

// Frames the case on screen (solid) and the cells either side of break-even (dashed).
class MarkDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The frames go on after the base class has painted the ground and the amount, which would
    // otherwise cover them. The solid frame is drawn last, so it lies over the dashed one where a
    // cell has both.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int marks = index.data(kMarkRole).toInt();
        if (!marks) return;
        // The view paints its other cells with the same painter, so the pen must not outlast this
        // cell.
        painter->save();
        if (marks & markBreakEven) {
            painter->setPen(QPen(Qt::black, 2, Qt::DashLine));
            painter->drawRect(option.rect.adjusted(2, 2, -2, -2));
        }
        if (marks & markCurrent) {
            painter->setPen(QPen(Qt::black, 3));
            // A pen is centred on its line, so the frame is inset to stay inside the cell. In a
            // cell 60 pixels wide the lines run at 1 and 58, and a 3-pixel pen covers 0 to 2 and
            // 57 to 59.
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }
};

} // namespace

// Builds the boxes and an empty grid but computes nothing: the amounts come with the first
// refresh. Each choice made in a box runs changed through the dispatcher.
SensitivityTab::SensitivityTab(const LocaleFormat& fmt, Dispatcher& dispatcher,
                               std::function<void()> changed, QWidget* parent)
    : QWidget(parent), fmt_(fmt), dispatcher_(dispatcher), changed_(std::move(changed)) {
    setObjectName("SensitivityPage");
    auto* choices = new QGridLayout;
    const std::array<const char*, 2> axisNames{"Rows", "Columns"};
    const SensitivityRequest opening = defaultSensitivityRequest();
    const std::array<InputId, 2> defaults{opening.rowInput, opening.columnInput};
    const std::array<std::int32_t, 2> defaultSteps{opening.rowStep, opening.columnStep};
    for (int a = 0; a < 2; ++a) {
        axisInput_[a] = new QComboBox;
        axisInput_[a]->setObjectName(QString("%1Input").arg(axisNames[a]));
        axisInput_[a]->setAccessibleName(QString("%1: input").arg(axisNames[a]));
        fillInputChoices(axisInput_[a]);
        // The position in the list serves as the InputId, here and in fillSteps, so the choices
        // must stand in the order of that enum.
        axisInput_[a]->setCurrentIndex(static_cast<int>(defaults[a]));
        axisStep_[a] = new QComboBox;
        axisStep_[a]->setObjectName(QString("%1Step").arg(axisNames[a]));
        axisStep_[a]->setAccessibleName(QString("%1: step").arg(axisNames[a]));
        fillSteps(axisStep_[a], static_cast<int>(defaults[a]));
        // findData gives -1 when the default step is not among the choices; the first step is
        // taken then.
        axisStep_[a]->setCurrentIndex(std::max(0, axisStep_[a]->findData(defaultSteps[a])));
        choices->addWidget(new QLabel(axisNames[a]), a, 0);
        choices->addWidget(axisInput_[a], a, 1);
        choices->addWidget(new QLabel("step"), a, 2);
        choices->addWidget(axisStep_[a], a, 3);
        // Connected only after the defaults are set, so that building the tab does not call
        // changed_. A new input brings its own steps, filled in before changed_ runs so that a
        // refresh reads a step belonging to that input. An index of -1 (no choice) counts as input
        // 0.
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
    // Reached by Tab, read cell by cell with the arrows.
    grid_->setFocusPolicy(Qt::StrongFocus);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The view does not take ownership of a delegate, so the grid is made its parent.
    grid_->setItemDelegate(new MarkDelegate(grid_));
    // The font depends on the grid's width, so eventFilter has to see its resizes.
    grid_->installEventFilter(this);
    // Every cell and header gets its item here, once. refresh and fitGrid use grid_->item(r, c)
    // without a null check, so no cell may be left without one.
    for (int r = 0; r < kGridRows; ++r) {
        grid_->setVerticalHeaderItem(r, new QTableWidgetItem);
        for (int c = 0; c < kGridColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(r, c, item);
        }
    }
    for (int c = 0; c < kGridColumns; ++c)
        grid_->setHorizontalHeaderItem(c, new QTableWidgetItem);

    gridNote_ = new QLabel;
    gridNote_->setObjectName("SensitivityNote");
    gridNote_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(grid_, 1);
    layout->addWidget(gridNote_);
}

// Refills a step box for an input, each step kept as the item's data, where refresh reads it. The
// signals are blocked because clearing and adding change the current index, which would call
// changed_ for each change. The first step ends up current.
void SensitivityTab::fillSteps(QComboBox* steps, int input) {
    const QSignalBlocker block(steps);
    steps->clear();
    for (const StepChoice& choice : sensitivityStepChoices(static_cast<InputId>(input), fmt_))
        steps->addItem(qs(choice.text), choice.step);
}

// The grid already has its new size when this event arrives, so fitGrid measures the new room. The
// event is passed on, as the grid still has to lay itself out.
bool SensitivityTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::Resize) fitGrid();
    return QWidget::eventFilter(watched, event);
}

// Reads both axes from the boxes, has sensitivityView work out the grid, then rewrites the
// existing items and the note. ranges_ goes along as the limits for the inputs.
void SensitivityTab::refresh(const BudgetInputs& inputs) {
    SensitivityRequest request;
    request.rowInput = chosenInput(axisInput_[0]);
    request.rowStep = axisStep_[0]->currentData().toInt();
    request.columnInput = chosenInput(axisInput_[1]);
    request.columnStep = axisStep_[1]->currentData().toInt();
    request.ranges = ranges_;
    const SensitivityView view = sensitivityView(inputs, request, fmt_);

    // The items are rewritten with the model's signals held, then the view told once: a signal
    // per item and role would lay out and repaint the grid some hundreds of times a keystroke.
    QAbstractItemModel* model = grid_->model();
    {
        // Released at the end of this block: the signals emitted by hand further down would not
        // get out while it holds.
        const QSignalBlocker hold(model);
        const auto header = [](QTableWidgetItem* item, const std::vector<std::string>& texts,
                               int k) {
            item->setText(k < static_cast<int>(texts.size())
                              ? qs(texts[static_cast<std::size_t>(k)])
                              : QString());
        };
        for (int r = 0; r < kGridRows; ++r)
            header(grid_->verticalHeaderItem(r), view.rowHeaders, r);
        for (int c = 0; c < kGridColumns; ++c)
            header(grid_->horizontalHeaderItem(c), view.columnHeaders, c);
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                QTableWidgetItem* item = grid_->item(r, c);
                // The row is checked first, so that a missing row is never indexed for its
                // columns.
                const bool there =
                    r < static_cast<int>(view.cells.size()) &&
                    c < static_cast<int>(view.cells[static_cast<std::size_t>(r)].size());
                // An earlier case may have filled this cell, so its text, tooltip, spoken texts,
                // ground and marks are all cleared. The ink can stay, as an empty text shows none.
                if (!there) {
                    item->setText({});
                    item->setToolTip({});
                    item->setData(Qt::AccessibleTextRole, QVariant());
                    item->setData(Qt::AccessibleDescriptionRole, QVariant());
                    item->setBackground(qColour(kNoValueRgb));
                    item->setData(kBoldRole, false);
                    item->setData(kMarkRole, 0);
                    continue;
                }
                const SensitivityCellView& cell =
                    view.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                item->setText(qs(cell.text));
                item->setToolTip(qs(cell.tooltip));
                // A screen reader reads the amount and where it stands in the table.
                item->setData(Qt::AccessibleTextRole, qs(cell.spoken));
                item->setData(Qt::AccessibleDescriptionRole, qs(cell.where));
                item->setBackground(qColour(cell.ground));
                item->setForeground(qColour(cell.ink));
                // Only noted here; fitGrid sets the font itself once it has settled the size.
                item->setData(kBoldRole, cell.current);
                item->setData(kMarkRole, (cell.current ? markCurrent : 0) |
                                             (cell.breakEven ? markBreakEven : 0));
            }
    }
    // Runs after the texts are in place, because it measures them, and before the view is told, so
    // that the signals below cover texts and fonts together.
    fitGrid();
    // Held signals are dropped, not sent later, so the changes are announced here. The last index
    // is inclusive, hence the - 1.
    emit model->headerDataChanged(Qt::Vertical, 0, kGridRows - 1);
    emit model->headerDataChanged(Qt::Horizontal, 0, kGridColumns - 1);
    emit model->dataChanged(model->index(0, 0), model->index(kGridRows - 1, kGridColumns - 1));
    // A refusal takes the place of the titles and legend; the grid has been rewritten by then all
    // the same.
    if (!view.refusal.empty()) {
        gridNote_->setText(qs(view.refusal));
        return;
    }
    // One arg call with three texts replaces the markers in a single pass, so a percent sign
    // followed by a digit in a title is not taken for a marker.
    gridNote_->setText(
        QString("Net return per head, $ (the form's Gross Returns Minus Costs). Rows: %1; "
                "columns: %2. %3")
            .arg(qs(view.rowTitle), qs(view.columnTitle), qs(view.legend)));
}

// Gives the width of the widest line of a text, measured once and then looked up. Breaks count:
// "Put\npremium" is as wide as "premium".
int SensitivityTab::TextWidths::widest(const QString& text) {
    if (const auto known = widths.constFind(text); known != widths.constEnd()) return *known;
    // Amounts come and go as the case changes: a long session starts afresh now and then.
    if (widths.size() > 4096) widths.clear();
    int width = 0;
    for (const QString& line : text.split('\n'))
        width = std::max(width, metrics.horizontalAdvance(line));
    // Stored under the whole text, not per line. As the check above comes before this insert, the
    // table holds at most 4097 texts.
    widths.insert(text, width);
    return width;
}

// One table of widths per font, since a width holds only for the font it was measured in. For one
// tab font that makes up to ten: five sizes, plain and bold.
SensitivityTab::TextWidths& SensitivityTab::widthsIn(const QFont& font) {
    const QString key = font.key();
    auto at = widths_.find(key);
    if (at == widths_.end()) at = widths_.emplace(key, TextWidths{QFontMetrics(font), {}}).first;
    return at->second;
}

// Every amount shows whole: the columns are at least as wide as the widest amount or header,
// in a font stepped down to at most kSmallestFontPercent when the room is short; a grid that
// still does not fit scrolls. The room is worked out from the grid's own width, so that the
// font chosen does not change the room it was chosen for.
void SensitivityTab::fitGrid() {
    // Starts from the tab's font, not the grid's, which may have been stepped down already; so the
    // text grows back when there is room again.
    QFont font = this->font();
    // A font set in pixels reports a point size of -1. The loop below makes the same test, so the
    // size is scaled in the unit it was set in.
    const double full = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    const int padding = 2 * grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    // One width for all columns, as the stretched header makes them equal: the widest text
    // anywhere in the grid decides.
    const auto columnWidth = [&](const QFont& f) {
        QFont bold = f;
        bold.setBold(true); // bold is the wider; the case's own cell is bold
        TextWidths& widths = widthsIn(bold);
        int width = 0;
        for (int c = 0; c < grid_->columnCount(); ++c) {
            if (const QTableWidgetItem* h = grid_->horizontalHeaderItem(c))
                width = std::max(width, widths.widest(h->text()));
            for (int r = 0; r < grid_->rowCount(); ++r)
                width = std::max(width, widths.widest(grid_->item(r, c)->text()));
        }
        return width + padding;
    };
    const auto rowHeaderWidth = [&](const QFont& f) {
        TextWidths& widths = widthsIn(f);
        int width = 0;
        for (int r = 0; r < grid_->rowCount(); ++r)
            if (const QTableWidgetItem* h = grid_->verticalHeaderItem(r))
                width = std::max(width, widths.widest(h->text()));
        return width + padding;
    };
    const int inside = grid_->contentsRect().width();
    int width = 0;
    // A 10-point font is tried at 10, 9.5, 9, 8.5 and 8. If none fits, the loop ends with the font
    // and the width of the last step, which are used below.
    for (int percent = 100; percent >= kSmallestFontPercent; percent -= 5) {
        if (font.pointSizeF() > 0)
            font.setPointSizeF(full * percent / 100.0);
        else
            font.setPixelSize(std::max(1, static_cast<int>(full * percent / 100)));
        width = columnWidth(font);
        // For example, five columns of 60 pixels beside row headers of 90 need 390; with 380
        // inside, the next smaller font is tried.
        if (width * grid_->columnCount() + rowHeaderWidth(font) <= inside) break;
    }
    // This runs at every refresh and resize, and setting a font makes the grid lay itself out
    // again, so an unchanged one is left alone.
    if (grid_->font() != font) grid_->setFont(font);
    const QSignalBlocker hold(grid_->model()); // refresh tells the view once
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c) {
            QTableWidgetItem* item = grid_->item(r, c);
            // An item with a font of its own does not follow the grid's, so each needs the new
            // size too, along with its bold flag.
            QFont f = font;
            f.setBold(item->data(kBoldRole).toBool());
            if (item->font() != f) item->setFont(f);
        }
    // Stretching would squeeze the columns below their texts. This least width stops that, and the
    // grid scrolls sideways once the columns no longer fit.
    grid_->horizontalHeader()->setMinimumSectionSize(width);
}

} // namespace varelto
