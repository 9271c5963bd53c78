#include "ui/whatif_risk_tab.h"

#include "screen/help_texts.h"
#include "screen/whatif_risk.h"
#include "ui/net_return_colours.h"
#include "ui/risk_chart.h"

#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QSettings>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>

namespace varelto {

namespace {

// The boxes' object names, in the order of kRiskFields.
constexpr std::array<const char*, kRiskFieldCount> kFieldObjectNames{
    "RiskVolatility", "RiskFutures",    "RiskBasis",       "RiskBasisSd",    "RiskCommission",
    "RiskPutStrike",  "RiskPutPremium", "RiskLrpCoverage", "RiskLrpPremium", "RiskTarget"};

QString settingKey(const RiskFieldDef& def) {
    return QString("whatIf/risk/") + qs(def.key);
}

constexpr int kFigureCount = static_cast<int>(kRiskFigures.size());
// The smallest the table's font gets, in percent of the tab's, before the tab scrolls.
constexpr int kSmallestTablePercent = 80;

// A title in two lines parted at the blank nearest its middle: "Mean of the\nworst 5 %".
std::string twoLines(std::string_view title) {
    std::size_t best = std::string_view::npos;
    for (std::size_t k = 0; k < title.size(); ++k)
        if (title[k] == ' ' &&
            (best == std::string_view::npos ||
             std::abs(static_cast<long>(2 * k) - static_cast<long>(title.size())) <
                 std::abs(static_cast<long>(2 * best) - static_cast<long>(title.size()))))
            best = k;
    if (best == std::string_view::npos) return std::string(title);
    return std::string(title.substr(0, best)) + '\n' + std::string(title.substr(best + 1));
}

} // namespace

// What the worker hands back.
struct RiskTab::Outcome {
    unsigned generation = 0;
    RiskView view; // what went wrong in the worker among its problems
};

RiskTab::RiskTab(const LocaleFormat& fmt, QSettings* settings, Dispatcher& dispatcher,
                 QWidget* parent)
    : QWidget(parent), fmt_(fmt), settings_(settings), dispatcher_(dispatcher),
      rowTitles_(riskRowTitles(0.0, fmt)) {
    setObjectName("RiskPage");
    content_ = new QWidget;
    // Captions in the first column, wrapped where the tab is narrow; boxes in the second, each
    // as wide as the widest hint, so that none is cut; a fair premium under its premium box.
    auto* form = new QGridLayout;
    form->setColumnStretch(0, 1);
    int boxWidth = 0;
    for (const RiskFieldDef& def : kRiskFields) {
        auto* field = new QLineEdit;
        field->setObjectName(kFieldObjectNames[static_cast<std::size_t>(def.field)]);
        field->setPlaceholderText(qs(def.placeholder));
        field->setAccessibleName(qs(def.caption));
        // Read with the box: its unit, not the grey hint (which says what an empty box means).
        const QString caption = qs(def.caption);
        field->setAccessibleDescription(caption.mid(caption.lastIndexOf(QStringLiteral(", ")) + 2));
        if (settings_) field->setText(settings_->value(settingKey(def)).toString());
        fields_[static_cast<std::size_t>(def.field)] = field;
        boxWidth = std::max({boxWidth, field->fontMetrics().horizontalAdvance(qs(def.placeholder)),
                             field->fontMetrics().horizontalAdvance("($1,000.00)")});
    }
    // The lines that come and go keep their room, so that nothing moves under the pointer
    // while typing.
    const auto reserved = [](QLabel* label, const char* name, int lines) {
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setMinimumHeight(label->fontMetrics().lineSpacing() * lines);
        return label;
    };
    const auto fairLabel = [&reserved](const char* name, int lines) {
        auto* label = reserved(new QLabel, name, lines);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        return label;
    };
    putFair_ = fairLabel("RiskPutFair", 2);
    lrpFair_ = fairLabel("RiskLrpFair", 2);
    int row = 0;
    for (const RiskFieldDef& def : kRiskFields) {
        QLineEdit* field = box(def.field);
        field->setFixedWidth(boxWidth + 16);
        // A click on the caption explains the field, as the form's captions do.
        auto* caption = new Label(dispatcher_, content_);
        caption->setText(qs(def.caption));
        caption->setWordWrap(true);
        caption->setBuddy(field);
        caption->setCursor(Qt::WhatsThisCursor);
        caption->onClick = [this, help = qs(riskFieldHelpText(def.field))] {
            if (showHelp) showHelp(help);
        };
        form->addWidget(caption, row, 0);
        form->addWidget(field, row, 1);
        ++row;
        if (def.field == RiskField::putPremium) form->addWidget(putFair_, row++, 0, 1, 2);
        if (def.field == RiskField::lrpPremium) form->addWidget(lrpFair_, row++, 0, 1, 2);
    }

    problem_ = reserved(new QLabel, "RiskProblem", 1);
    problem_->setStyleSheet(problemStyle());
    // Under the table: what the figures rest on moves only the chart.
    notes_ = reserved(new QLabel, "RiskNotes", 1);

    table_ = new QTableWidget(kFigureCount, 0);
    table_->setObjectName("RiskTable");
    table_->setAccessibleName("Net return per head by strategy");
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One cell marked: the current one, selected; none while the table has not the focus, so
    // that no cell tells a screen reader it has the focus when another control has it.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->installEventFilter(this);
    table_->setWordWrap(false);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    chart_ = new RiskChart;
    chart_->moneyText = [this](double v) { return money(v); };

    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(table_, 0, Qt::AlignLeft);
    layout->addWidget(notes_);
    layout->addWidget(chart_, 1);

    // The pane scrolls the tab as a whole where it is short or narrow.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content_);
    fitTable();

    for (QLineEdit* field : fields_)
        connect(field, &QLineEdit::textChanged, this,
                [this] { dispatcher_.dispatch([this] { fieldsChanged(); }); });
}

RiskTab::~RiskTab() = default;

QString RiskTab::money(double value) const {
    return qs(formatMoney(value, fmt_, Padding::none));
}

void RiskTab::setCase(const BudgetInputs& inputs) {
    inputs_ = inputs;
    stale_ = true;
    if (isVisible()) recompute();
}

void RiskTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) recompute();
}

void RiskTab::fieldsChanged() {
    if (settings_) {
        // Only what reads as a number (or an empty box) is remembered.
        for (const RiskFieldDef& def : kRiskFields) {
            const std::string text = box(def.field)->text().trimmed().toStdString();
            if (riskTextReads(text, fmt_)) settings_->setValue(settingKey(def), qs(text));
        }
    }
    stale_ = true;
    if (isVisible()) recompute();
}

std::optional<RiskRequest> RiskTab::readFields(QStringList& problems) const {
    RiskTexts texts;
    for (std::size_t k = 0; k < texts.size(); ++k)
        texts[k] = fields_[k]->text().toStdString();
    const std::string head = headText ? headText().toStdString() : std::string();
    RiskRequest request = readRiskRequest(texts, fmt_, head);
    for (const std::string& problem : request.problems)
        problems << qs(problem);
    if (!request.inputs) return std::nullopt;
    return request;
}

void RiskTab::recompute() {
    if (!inputs_) return;
    stale_ = false;
    const unsigned generation = ++generation_;
    latest_->store(generation);
    QStringList problems;
    const std::optional<RiskRequest> in = readFields(problems);
    problem_->setText(problems.join('\n'));
    if (!in) {
        display(Outcome{generation, {}});
        return;
    }
    auto promise = std::make_shared<QPromise<Outcome>>();
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher] {
        --running_;
        watcher->deleteLater();
        if (watcher->future().resultCount() == 0) return; // overtaken before it started
        // Guarded as a user action is: nothing thrown while showing leaves through Qt.
        dispatcher_.dispatch([this, watcher] {
            const Outcome outcome = watcher->future().result();
            if (outcome.generation == generation_) display(outcome);
        });
    });
    watcher->setFuture(promise->future());
    ++running_;
    promise->start();
    QThreadPool::globalInstance()->start([promise, generation, latest = latest_, inputs = *inputs_,
                                          request = *in, fmt = fmt_] {
        if (latest->load() != generation) {
            promise->finish();
            return;
        }
        Outcome outcome;
        outcome.generation = generation;
        try {
            outcome.view = riskView(inputs, request, fmt);
        } catch (const std::exception& e) {
            outcome.view = {};
            outcome.view.summary = "No figures for this case.";
            outcome.view.problems = {std::string("The figures could not be computed: ") + e.what()};
        }
        promise->addResult(outcome);
        promise->finish();
    });
}

void RiskTab::display(const Outcome& outcome) {
    const RiskView& view = outcome.view;
    if (!view.problems.empty()) problem_->setText(qs(view.problems.front()));
    QStringList notes;
    for (const std::string& note : view.notes)
        notes << qs(note);
    notes_->setText(notes.join('\n'));
    // Read with the table it explains, and each fair premium with its box.
    table_->setAccessibleDescription(notes.join(' '));
    putFair_->setText(qs(view.putFair));
    lrpFair_->setText(qs(view.lrpFair));
    for (const auto& [field, fair] : {std::pair{RiskField::putPremium, &view.putFair},
                                      std::pair{RiskField::lrpPremium, &view.lrpFair}}) {
        const QString caption = qs(kRiskFields[static_cast<std::size_t>(field)].caption);
        QString described = caption.mid(caption.lastIndexOf(QStringLiteral(", ")) + 2);
        if (!fair->empty()) described += QStringLiteral(". ") + qs(*fair);
        box(field)->setAccessibleDescription(described);
    }
    rowTitles_ = view.rowTitles;
    const int currentRow = table_->currentRow();
    const int currentColumn = table_->currentColumn();
    table_->setColumnCount(static_cast<int>(view.strategies.size()));
    QStringList names;
    for (std::size_t c = 0; c < view.strategies.size(); ++c) {
        const RiskColumn& column = view.strategies[c];
        names << qs(column.title);
        for (int r = 0; r < kFigureCount; ++r) {
            const QString text = qs(column.cells[static_cast<std::size_t>(r)]);
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // "Put, Chance of a loss: 12.5 %", not the amount alone.
            item->setData(Qt::AccessibleTextRole, qs(column.title) + QStringLiteral(", ") +
                                                      qs(rowTitles_[static_cast<std::size_t>(r)]) +
                                                      QStringLiteral(": ") + text);
            table_->setItem(r, static_cast<int>(c), item);
        }
    }
    table_->setHorizontalHeaderLabels(names);
    // The cell the keyboard was on stays current; without the focus none is.
    if (table_->hasFocus() && currentRow >= 0 && currentColumn >= 0)
        table_->setCurrentCell(currentRow, std::min(currentColumn, table_->columnCount() - 1));
    else
        table_->setCurrentItem(nullptr);
    fitTable();
    RiskChartData chart;
    chart.target = view.target;
    for (const RiskCurveView& curve : view.curves)
        chart.curves.push_back({qs(curve.title), curve.xs, curve.probabilities});
    chart_->setData(chart,
                    view.summary.empty() ? QString("No figures for this case.") : qs(view.summary));
}

bool RiskTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::FocusOut) {
        lastCell_ = table_->currentIndex();
        table_->setCurrentItem(nullptr);
    } else if (watched == table_ && event->type() == QEvent::FocusIn &&
               !table_->currentIndex().isValid() && table_->rowCount() > 0 &&
               table_->columnCount() > 0) {
        const QModelIndex back =
            lastCell_.isValid() ? QModelIndex(lastCell_) : table_->model()->index(0, 0);
        table_->setCurrentIndex(back);
    }
    return QWidget::eventFilter(watched, event);
}

void RiskTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTable();
}

// The table shows whole: every row, and every column at its text's width. Where the tab is too
// narrow for the row titles on one line, the longer ones take two; where it is too narrow for
// the figures (four-figure amounts), their font steps down, to kSmallestTablePercent at most,
// before the tab has to scroll sideways.
void RiskTab::fitTable() {
    const QWidget* seen = parentWidget(); // the scroll area's viewport
    const int room = (seen ? seen->width() : width()) - 16;
    shrinkFontToFit(table_, font(), kSmallestTablePercent, [this, room] {
        layOutTable(room);
        return table_->width() <= room;
    });
}

void RiskTab::layOutTable(int room) {
    const QFontMetrics metrics(table_->verticalHeader()->font());
    int cells = 0;
    table_->resizeColumnsToContents();
    for (int c = 0; c < table_->columnCount(); ++c)
        cells += table_->columnWidth(c);
    int oneLine = 0;
    for (const std::string& title : rowTitles_)
        oneLine = std::max(oneLine, metrics.horizontalAdvance(qs(title)));
    const bool wrap = oneLine > room - cells - 2 * table_->frameWidth() - 24;
    for (int r = 0; r < kFigureCount; ++r) {
        const std::string& title = rowTitles_[static_cast<std::size_t>(r)];
        auto* header = new QTableWidgetItem(wrap ? qs(twoLines(title)) : qs(title));
        // Said on one line, however it is drawn.
        header->setData(Qt::AccessibleTextRole, qs(title));
        table_->setVerticalHeaderItem(r, header);
    }
    table_->resizeRowsToContents();
    const int w = table_->verticalHeader()->sizeHint().width() + cells + 2 * table_->frameWidth();
    int h = table_->horizontalHeader()->sizeHint().height() + 2 * table_->frameWidth();
    for (int r = 0; r < table_->rowCount(); ++r)
        h += table_->rowHeight(r);
    table_->setFixedSize(w, h);
}

} // namespace varelto
