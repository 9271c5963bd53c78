#include "ui/whatif_risk_tab.h"

#include "screen/whatif_risk.h"
#include "ui/risk_chart.h"

#include <QFormLayout>
#include <QFutureWatcher>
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

QString settingKey(int field) {
    return QString("whatIf/risk/") + qs(kRiskFields[static_cast<std::size_t>(field)].key);
}

QString placeholder(int field) {
    return qs(kRiskFields[static_cast<std::size_t>(field)].placeholder);
}

constexpr int kFigureCount = static_cast<int>(kRiskFigures.size());

} // namespace

// What the worker hands back.
struct RiskTab::Outcome {
    unsigned generation = 0;
    RiskView view; // what went wrong in the worker among its problems
};

RiskTab::RiskTab(const LocaleFormat& fmt, QSettings* settings, Dispatcher& dispatcher,
                 QWidget* parent)
    : QWidget(parent), fmt_(fmt), settings_(settings), dispatcher_(dispatcher) {
    setObjectName("RiskPage");
    for (int k = 0; k < kFieldCount; ++k) {
        auto* box = new QLineEdit;
        box->setObjectName(kFieldObjectNames[static_cast<std::size_t>(k)]);
        box->setPlaceholderText(placeholder(k));
        // Read with the box: its unit, not the grey hint (which says what an empty box means).
        const QString caption = qs(kRiskFields[static_cast<std::size_t>(k)].caption);
        box->setAccessibleDescription(caption.mid(caption.lastIndexOf(QStringLiteral(", ")) + 2));
        if (settings_) box->setText(settings_->value(settingKey(k)).toString());
        fields_[k] = box;
    }
    const auto pair = [this](Field first, Field second, const QString& name) {
        auto* row = new QHBoxLayout;
        row->addWidget(fields_[first]);
        row->addWidget(fields_[second]);
        fields_[first]->setAccessibleName(name + ", " + placeholder(first));
        fields_[second]->setAccessibleName(name + ", " + placeholder(second));
        return row;
    };
    auto* form = new QFormLayout;
    const auto row = [&](Field field) {
        const QString label = qs(kRiskFields[static_cast<std::size_t>(field)].caption);
        form->addRow(label, fields_[field]);
        fields_[field]->setAccessibleName(label);
    };
    for (Field field : {volatility, futures, basis, basisSd, commission})
        row(field);
    form->addRow("Put: strike and premium, $ per CWT", pair(putStrike, putPremium, "Put"));
    form->addRow("LRP: coverage price and premium, $ per CWT",
                 pair(lrpCoverage, lrpPremium, "LRP"));
    row(target);

    problem_ = new QLabel;
    problem_->setObjectName("RiskProblem");
    problem_->setWordWrap(true);
    problem_->setStyleSheet("color: #b35806");
    problem_->hide();

    table_ = new QTableWidget(kFigureCount, 0);
    table_->setObjectName("RiskTable");
    table_->setAccessibleName("Net return per head by strategy");
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList figures;
    for (const RiskFigure& figure : kRiskFigures)
        figures << qs(figure.title);
    table_->setVerticalHeaderLabels(figures);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    chart_ = new RiskChart;
    chart_->moneyText = [this](double v) { return money(v); };

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(table_);
    layout->addWidget(chart_, 1);

    for (QLineEdit* box : fields_)
        connect(box, &QLineEdit::textChanged, this,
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
        for (int k = 0; k < kFieldCount; ++k) {
            const std::string text = fields_[k]->text().trimmed().toStdString();
            if (riskTextReads(text, fmt_)) settings_->setValue(settingKey(k), qs(text));
        }
    }
    stale_ = true;
    if (isVisible()) recompute();
}

std::optional<RiskInputs> RiskTab::readFields(QStringList& problems) const {
    RiskTexts texts;
    for (int k = 0; k < kFieldCount; ++k)
        texts[static_cast<std::size_t>(k)] = fields_[k]->text().toStdString();
    const RiskRequest request = readRiskRequest(texts, fmt_);
    for (const std::string& problem : request.problems)
        problems << qs(problem);
    return request.inputs;
}

void RiskTab::recompute() {
    if (!inputs_) return;
    stale_ = false;
    const unsigned generation = ++generation_;
    latest_->store(generation);
    QStringList problems;
    const std::optional<RiskInputs> in = readFields(problems);
    problem_->setText(problems.join('\n'));
    problem_->setVisible(!problems.isEmpty());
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
                                          risk = *in, fmt = fmt_] {
        if (latest->load() != generation) {
            promise->finish();
            return;
        }
        Outcome outcome;
        outcome.generation = generation;
        try {
            outcome.view = riskView(inputs, risk, fmt);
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
    if (!view.problems.empty()) {
        problem_->setText(qs(view.problems.front()));
        problem_->setVisible(true);
    }
    table_->setColumnCount(static_cast<int>(view.strategies.size()));
    QStringList names;
    for (std::size_t c = 0; c < view.strategies.size(); ++c) {
        const RiskColumn& column = view.strategies[c];
        names << qs(column.title);
        for (int r = 0; r < kFigureCount; ++r) {
            auto* item = new QTableWidgetItem(qs(column.cells[static_cast<std::size_t>(r)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, static_cast<int>(c), item);
        }
    }
    table_->setHorizontalHeaderLabels(names);
    RiskChartData chart;
    chart.target = view.target;
    for (const RiskCurveView& curve : view.curves)
        chart.curves.push_back({qs(curve.title), curve.xs, curve.probabilities});
    chart_->setData(chart,
                    view.summary.empty() ? QString("No figures for this case.") : qs(view.summary));
}

} // namespace varelto
