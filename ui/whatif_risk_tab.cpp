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

QString settingKey(const RiskFieldDef& def) {
    return QString("whatIf/risk/") + qs(def.key);
}

const RiskFieldDef& defOf(RiskField field) {
    return kRiskFields[static_cast<std::size_t>(field)];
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
    for (const RiskFieldDef& def : kRiskFields) {
        auto* field = new QLineEdit;
        field->setObjectName(kFieldObjectNames[static_cast<std::size_t>(def.field)]);
        field->setPlaceholderText(qs(def.placeholder));
        if (settings_) field->setText(settings_->value(settingKey(def)).toString());
        fields_[static_cast<std::size_t>(def.field)] = field;
    }
    const auto pair = [this](RiskField first, RiskField second, const QString& name) {
        auto* row = new QHBoxLayout;
        row->addWidget(box(first));
        row->addWidget(box(second));
        box(first)->setAccessibleName(name + ", " + qs(defOf(first).placeholder));
        box(second)->setAccessibleName(name + ", " + qs(defOf(second).placeholder));
        return row;
    };
    auto* form = new QFormLayout;
    const auto row = [&](RiskField field) {
        const QString label = qs(defOf(field).caption);
        form->addRow(label, box(field));
        box(field)->setAccessibleName(label);
    };
    for (RiskField field : {RiskField::volatility, RiskField::futures, RiskField::basis,
                            RiskField::basisSd, RiskField::commission})
        row(field);
    form->addRow("Put: strike and premium, $ per CWT",
                 pair(RiskField::putStrike, RiskField::putPremium, "Put"));
    form->addRow("LRP: coverage price and premium, $ per CWT",
                 pair(RiskField::lrpCoverage, RiskField::lrpPremium, "LRP"));
    row(RiskField::target);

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
        for (const RiskFieldDef& def : kRiskFields) {
            const std::string text = box(def.field)->text().trimmed().toStdString();
            if (riskTextReads(text, fmt_)) settings_->setValue(settingKey(def), qs(text));
        }
    }
    stale_ = true;
    if (isVisible()) recompute();
}

std::optional<RiskInputs> RiskTab::readFields(QStringList& problems) const {
    RiskTexts texts;
    for (std::size_t k = 0; k < texts.size(); ++k)
        texts[k] = fields_[k]->text().toStdString();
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
