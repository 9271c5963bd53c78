/*
 * Lays a second view of a table's model and selection over that table and shows just column 0 in
 * it, so the column stays put while the rest scrolls sideways. Scrolling runs both ways between
 * the two views, while header clicks and double clicks are handed to the table, which does the
 * work. One method copies the table's sizes; it runs again when the table is resized or shown,
 * when column 0 changes width and when columns are inserted. The model and selection are taken
 * once, in the constructor, so the table must have them by then.
 */
#include "ui/frozen_column.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace varelto {

FrozenColumn::FrozenColumn(QTableView* table) : QTableView(table), table_(table) {
    setModel(table->model());
    setSelectionModel(table->selectionModel());
    setSelectionBehavior(table->selectionBehavior());
    setEditTriggers(NoEditTriggers);
    // The keyboard works in the table itself, where the first column is too.
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::NoFrame);
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both views must count scroll values in the same unit, rows or pixels, because the bars below
    // exchange bare numbers.
    setVerticalScrollMode(table->verticalScrollMode());
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSectionsClickable(true);
    setStyleSheet(QStringLiteral("QTableView { border-right: 1px solid palette(mid); }"));

    // The two connections form a ring that stops by itself: a slider emits valueChanged only when
    // its value really changes.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, table->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(table->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The order is worked out from the table's indicator, not this header's own: a column already
    // sorted ascending turns descending, every other case sorts ascending.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, table, [table](int column) {
        const QHeaderView* header = table->horizontalHeader();
        const bool again = header->sortIndicatorSection() == column;
        table->sortByColumn(column, again && header->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder);
    });
    connect(table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                // Section -1 takes the arrow away here when the table is sorted by another column.
                horizontalHeader()->setSortIndicator(column == 0 ? 0 : -1, order);
            });
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == 0) follow();
    });
    connect(this, &QAbstractItemView::doubleClicked, table,
            [table](const QModelIndex& index) { emit table->doubleClicked(index); });
    connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { follow(); });
    table->installEventFilter(this);
    // Viewport and overlay are siblings inside the table, so the viewport has to go beneath or its
    // cells would cover the column.
    table->viewport()->stackUnder(this);
    follow();
}

void FrozenColumn::follow() {
    // Newly inserted columns start out visible, so hiding is repeated on every call.
    for (int c = 1; c < model()->columnCount(); ++c)
        setColumnHidden(c, true);
    setColumnWidth(0, table_->columnWidth(0));
    horizontalHeader()->setFixedHeight(table_->horizontalHeader()->height());
    for (int r = 0; r < model()->rowCount(); ++r)
        setRowHeight(r, table_->rowHeight(r));
    const int frame = table_->frameWidth();
    // A column 80 wide gives a view 81 wide, the extra pixel holding the border line. The height
    // stops at the viewport's bottom, leaving a horizontal scroll bar uncovered.
    setGeometry(frame + table_->verticalHeader()->width(), frame, table_->columnWidth(0) + 1,
                table_->viewport()->height() + table_->horizontalHeader()->height());
    verticalScrollBar()->setValue(table_->verticalScrollBar()->value());
    setVisible(model()->columnCount() > 0);
}

bool FrozenColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        follow();
    return QTableView::eventFilter(watched, event);
}

} // namespace varelto
