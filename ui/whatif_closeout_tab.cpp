// The Closeout tab: a drop-down of saved cases, the side-by-side table and the drivers' bars.

#include "ui/whatif_closeout_tab.h"

#include "cases/case_file.h"
#include "cases/case_summaries.h"
#include "interchange/case_record.h"
#include "report/closeout_report.h"
#include "screen/whatif_closeout.h"
#include "ui/controls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <system_error>

namespace varelto {

namespace {

// One driver's bar: drawn from zero to its value in the chart's width, focusable, and named
// for a screen reader by the driver's line in a feeder's words.
class DriverBar : public QFrame {
  public:
    explicit DriverBar(QWidget* parent) : QFrame(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(120, 18);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // from, to and zeroAt are fractions of the drawing width, from 0 at the left to 1 at the
    // right, so a bar holds no money amounts of its own. The spoken line serves both as the
    // accessible name and as the tooltip, and update() asks for the repaint that shows the new
    // values.
    void setBar(const CloseoutBarView& bar, double zeroAt) {
        bar_ = bar;
        zeroAt_ = zeroAt;
        setAccessibleName(qs(bar.spoken));
        setToolTip(qs(bar.spoken));
        update();
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const QRect area = rect().adjusted(2, 3, -2, -3);
        // Turns a fraction into a pixel and drops the decimals. A bar 120 wide has an area
        // starting at 2 and 116 wide, so 0.5 gives 2 + 58 = 60.
        const auto x = [&](double at) { return area.left() + static_cast<int>(at * area.width()); };
        const QColor colour(bar_.colour.red, bar_.colour.green, bar_.colour.blue);
        // A QRect made from two points includes both, so a bar with from equal to to still shows
        // as one pixel. from must not exceed to, or the rectangle would be invalid: a loss runs
        // from its value up to zero.
        painter.fillRect(QRect(QPoint(x(bar_.from), area.top()), QPoint(x(bar_.to), area.bottom())),
                         colour);
        painter.setPen(palette().color(QPalette::WindowText));
        // Drawn after the fill and over the full height, so that the zero line stays visible
        // across the bar's edge.
        painter.drawLine(x(zeroAt_), rect().top(), x(zeroAt_), rect().bottom());
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }
    // The focus frame is drawn from hasFocus() in paintEvent, so gaining or losing the focus has
    // to ask for a repaint.
    void focusInEvent(QFocusEvent* event) override {
        QFrame::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QFrame::focusOutEvent(event);
        update();
    }

  private:
    CloseoutBarView bar_;
    double zeroAt_ = 0.5;
};

} // namespace

// Builds the controls once, without figures; refresh fills them. The dispatcher is kept by
// reference in the handlers below, so it must outlive the tab.
CloseoutTab::CloseoutTab(const LocaleFormat& fmt, Dispatcher& dispatcher, std::string casePath,
                         std::function<void()> changed, QWidget* parent)
    : QWidget(parent), fmt_(fmt), casePath_(std::move(casePath)) {
    setObjectName("CloseoutTab");
    budget_ = new QComboBox(this);
    budget_->setObjectName("CloseoutBudget");
    budget_->setAccessibleName(qs(kCloseoutBudgetLabel));
    auto* form = new QFormLayout;
    form->addRow(qs(kCloseoutBudgetLabel), budget_);
    // currentIndexChanged also fires when code changes the list, not just for the user's choice.
    // That is why reloadCases blocks the signals while it refills the box: changed leads back to
    // refresh.
    connect(budget_, &QComboBox::currentIndexChanged, this,
            [&dispatcher, changed] { dispatcher.dispatch(changed); });

    empty_ = new QLabel(this);
    empty_->setObjectName("CloseoutEmpty");
    empty_->setWordWrap(true);
    same_ = new QLabel(qs(kCloseoutSameText), this);
    same_->setObjectName("CloseoutSame");
    same_->setWordWrap(true);

    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName("CloseoutTable");
    table_->setAccessibleName(qs(kCloseoutTableCaption));
    QStringList titles;
    for (std::string_view title : kCloseoutColumnTitles)
        titles << qs(title);
    table_->setHorizontalHeaderLabels(titles);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->setMinimumHeight(220);

    chartCaption_ = new QLabel(this);
    chartCaption_->setObjectName("CloseoutChartCaption");
    chart_ = new QWidget(this);
    chart_->setObjectName("CloseoutChart");
    chart_->setAccessibleName(qs(kCloseoutChartCaption));
    bars_ = new QGridLayout(chart_);
    bars_->setContentsMargins(0, 0, 0, 0);
    bars_->setColumnStretch(1, 1);
    // refresh finds these widgets again by row and column and casts them without a check: caption
    // in column 0, bar in 1, amount in 2. Keep that order and the types, and make at least as many
    // rows as the view has bars.
    for (int row = 0; row < kDriverCount; ++row) {
        auto* caption = new QLabel(chart_);
        auto* bar = new DriverBar(chart_);
        bar->setObjectName(QString("CloseoutBar%1").arg(row));
        caption->setBuddy(bar);
        auto* amount = new QLabel(chart_);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        bars_->addWidget(caption, row, 0);
        bars_->addWidget(bar, row, 1);
        bars_->addWidget(amount, row, 2);
    }
    printButton_ = new QPushButton("Print the closeout", this);
    printButton_->setObjectName("CloseoutPrint");
    printButton_->setAutoDefault(false);
    connect(printButton_, &QPushButton::clicked, this, [this, &dispatcher] {
        dispatcher.dispatch([this] {
            // Both are tested when the dispatched job runs, not at the click, because a refresh in
            // between may have emptied the lines.
            if (print && !printed_.empty()) print(printed_);
        });
    });
    total_ = new QLabel(this);
    total_->setObjectName("CloseoutTotal");
    total_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(empty_);
    layout->addWidget(same_);
    layout->addWidget(table_, 1);
    layout->addWidget(chartCaption_);
    layout->addWidget(chart_);
    layout->addWidget(total_);
    layout->addWidget(printButton_, 0, Qt::AlignLeft);
}

// The saved cases, read again when the case file has changed since.
void CloseoutTab::reloadCases() {
    std::error_code error;
    // The overload with an error code reports a missing file instead of throwing; the time then
    // stays empty.
    const auto written = std::filesystem::last_write_time(casePath_, error);
    const std::optional<std::filesystem::file_time_type> now =
        error ? std::nullopt : std::optional(written);
    // An empty time does not count as read, so a file that is missing now is looked for again at
    // each refresh.
    if (casesRead_ && now == casesRead_) return;
    // Kept before the reading: a write during it gives the file a later time, and the next refresh
    // reads again. A file that fails to read is not tried again until its time changes.
    casesRead_ = now;
    std::vector<NamedCase> cases;
    if (now) {
        try {
            CaseFile file(casePath_, CaseFileAccess::readOnly);
            for (const CaseSummary& summary : caseSummaries(file.store(), fmt_))
                cases.push_back({summary.name, summary.inputs});
            file.close();
        } catch (const std::exception&) {
            cases.clear(); // an unreadable file offers no budget; the Cases tab says why
        }
    }
    // The case chosen before stays chosen where it is still there.
    const int kept = budget_->currentIndex();
    // Index and text are taken before clear(), which resets both.
    const QString keptName = budget_->currentText();
    const QSignalBlocker quiet(budget_);
    budget_->clear();
    // The items keep the order of cases_, since refresh uses the box's index to find the case.
    for (const NamedCase& saved : cases)
        budget_->addItem(qs(visibleName(saved.name)));
    cases_ = std::move(cases);
    // The position is tried first because two cases may show the same text: with A, B, B and the
    // third chosen, findText alone would move to the second. If a new case comes in before the
    // chosen one, the text at the old position differs and findText finds the new place. A case
    // that is gone gives -1, no choice.
    if (kept >= 0 && kept < budget_->count() && budget_->itemText(kept) == keptName)
        budget_->setCurrentIndex(kept);
    else
        budget_->setCurrentIndex(budget_->findText(keptName));
}

void CloseoutTab::refresh(const BudgetInputs* inputs) {
    reloadCases();
    const int chosen = budget_->currentIndex();
    std::optional<NamedCase> budget;
    // The index is -1 when nothing is chosen; budget then stays empty and closeoutView gets no
    // case.
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < cases_.size())
        budget = cases_[static_cast<std::size_t>(chosen)];
    const CloseoutView view =
        closeoutView(budget, !cases_.empty(), inputs ? *inputs : defaultCase().inputs, fmt_);

    const bool shown = view.empty.empty();
    empty_->setText(qs(view.empty));
    empty_->setVisible(!shown);
    same_->setVisible(shown && !view.sameText.empty());
    table_->setVisible(shown);
    chartCaption_->setVisible(shown);
    chart_->setVisible(shown);
    total_->setVisible(shown);
    printButton_->setVisible(shown);
    // Cleared before the early return, so that Print cannot use the page of an earlier budget
    // while no figures are shown.
    printed_.clear();
    if (!shown) return;

    // These point into view, which must stay alive and unchanged until the table is filled. Inputs
    // come first, then results.
    std::vector<const CloseoutRowView*> rows;
    for (const auto* part : {&view.inputs, &view.results})
        for (const CloseoutRowView& row : *part)
            rows.push_back(&row);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CloseoutRow& row = rows[static_cast<std::size_t>(r)]->row;
        const std::array<const std::string*, 4> cells{&row.caption, &row.budget, &row.actual,
                                                      &row.difference};
        // The items are made once and rewritten: a keystroke changes a few of their texts.
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem* item = table_->item(r, c);
            // A row added by setRowCount has no items yet; rows that remain keep theirs.
            if (!item) {
                item = new QTableWidgetItem;
                if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table_->setItem(r, c, item);
            }
            const QString text = qs(*cells[static_cast<std::size_t>(c)]);
            if (item->text() != text) item->setText(text);
            // Each cell carries the whole row's line, so a screen reader gives the full comparison
            // from whichever column it is in.
            const QString spoken = qs(rows[static_cast<std::size_t>(r)]->spoken);
            if (item->data(Qt::AccessibleTextRole).toString() != spoken)
                item->setData(Qt::AccessibleTextRole, spoken);
            // Compared both ways, so a row that no longer differs loses its bold.
            if (item->font().bold() != row.changed) {
                QFont font = item->font();
                font.setBold(row.changed);
                item->setFont(font);
            }
        }
    }

    chartCaption_->setText(qs(view.chartCaption));
    for (int r = 0; r < static_cast<int>(view.bars.size()); ++r) {
        const CloseoutBarView& bar = view.bars[static_cast<std::size_t>(r)];
        static_cast<QLabel*>(bars_->itemAtPosition(r, 0)->widget())->setText(qs(bar.caption));
        static_cast<DriverBar*>(bars_->itemAtPosition(r, 1)->widget())->setBar(bar, view.zeroAt);
        static_cast<QLabel*>(bars_->itemAtPosition(r, 2)->widget())->setText(qs(bar.amount));
    }
    total_->setText(qs(view.total.caption + ": " + view.total.amount));
    // Made from the same view as the table and bars, so the printed page agrees with the screen.
    printed_ = closeoutReport(view.budgetName, "The form", view.texts, std::nullopt);
}

} // namespace varelto
