#include "ui/whatif_risk_tab.h"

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

struct FieldDef {
    const char* objectName;
    const char* key;         // under whatIf/risk/ in the settings
    const char* placeholder; // what an empty box stands for
};
constexpr std::array<FieldDef, RiskTab::kFieldCount> kFields{{
    {"RiskVolatility", "volatility", "15"},
    {"RiskFutures", "futures", "the selling price"},
    {"RiskBasis", "basis", "selling price less futures"},
    {"RiskBasisSd", "basisSd", "0"},
    {"RiskCommission", "commission", "0"},
    {"RiskPutStrike", "putStrike", "strike"},
    {"RiskPutPremium", "putPremium", "premium"},
    {"RiskLrpCoverage", "lrpCoverage", "coverage price"},
    {"RiskLrpPremium", "lrpPremium", "premium"},
    {"RiskTarget", "target", "0"},
}};

constexpr int kFigureCount = static_cast<int>(kRiskFigures.size());
constexpr int kCurvePoints = 101;

} // namespace

// What the worker hands back.
struct RiskTab::Outcome {
    unsigned generation = 0;
    PriceRisk risk;
    RiskChartData chart;
    QString failure; // the budget's failure message, or what went wrong in the worker
};

RiskTab::RiskTab(const LocaleFormat& fmt, QSettings* settings, Dispatcher& dispatcher,
                 QWidget* parent)
    : QWidget(parent), fmt_(fmt), settings_(settings), dispatcher_(dispatcher) {
    setObjectName("RiskPage");
    for (int k = 0; k < kFieldCount; ++k) {
        auto* box = new QLineEdit;
        box->setObjectName(kFields[k].objectName);
        box->setPlaceholderText(kFields[k].placeholder);
        if (settings_)
            box->setText(settings_->value(QString("whatIf/risk/") + kFields[k].key).toString());
        fields_[k] = box;
    }
    const auto pair = [this](Field first, Field second, const QString& name) {
        auto* row = new QHBoxLayout;
        row->addWidget(fields_[first]);
        row->addWidget(fields_[second]);
        fields_[first]->setAccessibleName(name + ", " + kFields[first].placeholder);
        fields_[second]->setAccessibleName(name + ", " + kFields[second].placeholder);
        return row;
    };
    auto* form = new QFormLayout;
    const auto row = [&](Field field, const QString& label) {
        form->addRow(label, fields_[field]);
        fields_[field]->setAccessibleName(label);
    };
    row(volatility, "Futures volatility, % a year");
    row(futures, "Futures price at sale, $ per CWT");
    row(basis, "Basis, $ per CWT");
    row(basisSd, "Basis standard deviation, $ per CWT");
    row(commission, "Commission, $ per CWT");
    form->addRow("Put: strike and premium, $ per CWT", pair(putStrike, putPremium, "Put"));
    form->addRow("LRP: coverage price and premium, $ per CWT",
                 pair(lrpCoverage, lrpPremium, "LRP"));
    row(target, "Target net return per head, $");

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
            if (text.empty() || readDecimal(text, fmt_.decimalSeparator).status == ReadStatus::ok)
                settings_->setValue(QString("whatIf/risk/") + kFields[k].key, qs(text));
        }
    }
    stale_ = true;
    if (isVisible()) recompute();
}

std::optional<RiskInputs> RiskTab::readFields(QStringList& problems) const {
    std::array<std::optional<double>, kFieldCount> values{};
    for (int k = 0; k < kFieldCount; ++k) {
        const std::string text = fields_[k]->text().trimmed().toStdString();
        if (text.empty()) continue;
        const DecimalRead read = readDecimal(text, fmt_.decimalSeparator);
        if (read.status == ReadStatus::ok && std::isfinite(read.value))
            values[k] = read.value;
        else
            problems << QString("'%1' is not a number: type it as in %2")
                            .arg(fields_[k]->text(), qs("12" + fmt_.decimalSeparator + "5"));
    }
    RiskInputs in;
    in.volatilityPercent = values[volatility].value_or(in.volatilityPercent);
    in.futures = values[futures];
    in.basis = values[basis];
    in.basisSd = values[basisSd].value_or(0.0);
    in.commission = values[commission].value_or(0.0);
    in.target = values[target].value_or(0.0);
    const auto floor = [&](Field price, Field premium, const char* what,
                           std::optional<PriceFloor>& out) {
        const bool given = !fields_[price]->text().trimmed().isEmpty();
        if (given != !fields_[premium]->text().trimmed().isEmpty())
            problems << QString("Give the %1 both a price and a premium, or neither").arg(what);
        else if (values[price] && values[premium])
            out = PriceFloor{*values[price], *values[premium]};
    };
    floor(putStrike, putPremium, "put", in.put);
    floor(lrpCoverage, lrpPremium, "LRP", in.lrp);
    if (problems.isEmpty()) {
        const RiskRefusal refusal = checkRiskInputs(in);
        if (refusal != RiskRefusal::none) {
            QString message = qs(riskRefusalMessage(refusal));
            message[0] = message[0].toUpper();
            problems << message;
        }
    }
    if (!problems.isEmpty()) return std::nullopt;
    return in;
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
        display(Outcome{generation, {}, {}, {}});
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
    QThreadPool::globalInstance()->start(
        [promise, generation, latest = latest_, inputs = *inputs_, risk = *in] {
            if (latest->load() != generation) {
                promise->finish();
                return;
            }
            Outcome outcome;
            outcome.generation = generation;
            try {
                const RiskModel model = riskModel(inputs, risk);
                outcome.risk = summarize(model, risk.target);
                if (model.refusal != RiskRefusal::none)
                    outcome.failure = qs(riskRefusalMessage(model.refusal));
                if (model.failure)
                    outcome.failure += " (" + qs(failureMessage(model.failure->kind)) + ")";
                outcome.chart.target = risk.target;
                for (const CumulativeCurve& curve : cumulativeCurves(model, kCurvePoints))
                    outcome.chart.curves.push_back(
                        {qs(strategyTitle(curve.strategy)), curve.xs, curve.probabilities});
            } catch (const std::exception& e) {
                outcome.risk = {};
                outcome.failure = QString("The figures could not be computed: %1").arg(e.what());
            }
            promise->addResult(outcome);
            promise->finish();
        });
}

void RiskTab::display(const Outcome& outcome) {
    const PriceRisk& risk = outcome.risk;
    if (!outcome.failure.isEmpty()) {
        QString message = outcome.failure;
        message[0] = message[0].toUpper();
        problem_->setText(message);
        problem_->setVisible(true);
    }
    table_->setColumnCount(static_cast<int>(risk.strategies.size()));
    QStringList names;
    QString summary = "Cumulative chance of each net return per head.";
    for (std::size_t c = 0; c < risk.strategies.size(); ++c) {
        const StrategyRisk& s = risk.strategies[c];
        const QString name = qs(strategyTitle(s.strategy));
        names << name;
        const auto cells = riskFigureTexts(s, fmt_);
        for (int r = 0; r < kFigureCount; ++r) {
            auto* item = new QTableWidgetItem(qs(cells[static_cast<std::size_t>(r)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, static_cast<int>(c), item);
        }
        summary += " " + qs(riskSentence(s, fmt_));
    }
    table_->setHorizontalHeaderLabels(names);
    if (risk.strategies.empty()) summary = "No figures for this case.";
    chart_->setData(outcome.chart, summary);
}

} // namespace varelto
