// The what-if answers for the page: the sensitivity table, the break-even scan, the limit
// prices and pen totals of a target, a saved case's summary and the price risk, each worked
// out and written by the engine in the page's locale, so that the page only lays them out.
//
//   const w = new WhatIf(settings);
//   w.targets(positions, {mode: "per-head", amount: "0", head: "100", equity: ""})
//     .limits[1].text -> "at most $84.21"

#include "analysis/break_even.h"
#include "analysis/limits.h"
#include "analysis/pen.h"
#include "analysis/risk.h"
#include "analysis/sensitivity.h"
#include "analysis/target_text.h"
#include "interchange/case_record.h"
#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"
#include "web/bindings/web_values.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

namespace {

using emscripten::val;
using web::arrayOf;
using web::inputAt;
using web::positionsFrom;

// The steps a sensitivity axis offers, as multiples of the input's arrow step.
constexpr std::array<int, 5> kStepMultiples{1, 2, 5, 10, 25};
constexpr int kCurvePoints = 101;

// "Give ..." from "give ...": a message that starts a line.
std::string sentence(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 32);
    return out;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The results the cases are compared by, in the order of their columns.
constexpr std::array<OutputId, 5> kCaseFigures{OutputId::netReturn, OutputId::daysOnFeed,
                                               OutputId::totalCosts, OutputId::breakEvenSelling,
                                               OutputId::breakEvenPurchase};

class WhatIf {
  public:
    explicit WhatIf(const val& settings) : fmt_(web::localeFrom(settings)) {}

    // Per input: {id, name (short caption), unit, title "name (unit)"}.
    val inputs() const {
        val out = val::array();
        for (const InputDef& def : inputTable()) {
            val row = val::object();
            row.set("id", std::string(def.id));
            row.set("name", shortCaption(def));
            row.set("unit", unitOf(def));
            row.set("title", inputTitle(def));
            row.set("scale", def.scale);
            out.call<void>("push", row);
        }
        return out;
    }

    // The steps a sensitivity axis may take for an input: [{step, text}].
    val stepChoices(int index) const {
        const InputDef* def = inputAt(index);
        if (!def) return val::null();
        val out = val::array();
        for (const int multiple : kStepMultiples) {
            val row = val::object();
            row.set("step", def->arrowStep * multiple);
            row.set("text", displayText(*def, def->arrowStep * multiple, fmt_));
            out.call<void>("push", row);
        }
        return out;
    }

    // {refusal, rows: [{header}], cols: [{header}], cells: [[{text, tone, depth, breakEven,
    //  current}]]}; tone "profit", "loss", "zero", "error" or "none", depth 0..1 against the
    // largest amount of the table.
    val sensitivity(const val& positions, int rowInput, int rowStep, int rowCount, int colInput,
                    int colStep, int colCount) const {
        const std::optional<BudgetInputs> inputs = positionsFrom(positions);
        if (!inputs || !inputAt(rowInput) || !inputAt(colInput)) return val::null();
        const auto axis = [&](int input, int step, int count) {
            const auto id = static_cast<InputId>(input);
            return axisAround(id, (*inputs)[id], step, count);
        };
        const SensitivityTable table = sensitivityTable(*inputs, axis(rowInput, rowStep, rowCount),
                                                        axis(colInput, colStep, colCount), fmt_);
        val out = val::object();
        static constexpr const char* kRefusals[] = {"", "sameInput", "tooLarge"};
        out.set("refusal", std::string(kRefusals[static_cast<int>(table.refusal)]));
        const auto headers = [this](const SensitivityAxis& axis) {
            val list = val::array();
            for (const auto& p : axis.positions) {
                val h = val::object();
                h.set("header", p ? valueWithUnit(inputDef(axis.input), *p, fmt_) : std::string());
                list.call<void>("push", h);
            }
            return list;
        };
        out.set("rows", headers(table.rows));
        out.set("cols", headers(table.cols));
        double largest = 0.0;
        for (const auto& row : table.cells)
            for (const SensitivityCell& cell : row)
                if (cell.netReturn) largest = std::max(largest, std::abs(*cell.netReturn));
        val cells = val::array();
        for (const auto& row : table.cells) {
            val line = val::array();
            for (const SensitivityCell& cell : row) {
                val c = val::object();
                std::string tone = "none";
                double depth = 0.0;
                if (cell.netReturn) {
                    const double v = *cell.netReturn;
                    tone = v > 0.0 ? "profit" : v < 0.0 ? "loss" : "zero";
                    depth = largest > 0.0 ? std::abs(v) / largest : 0.0;
                    c.set("text", trimmed(cell.text));
                } else if (cell.failure) {
                    tone = "error";
                    c.set("text", std::string("error"));
                    c.set("failure", std::string(failureMessage(cell.failure->kind)));
                } else {
                    c.set("text", std::string());
                }
                c.set("tone", tone);
                c.set("depth", depth);
                c.set("breakEven", cell.breakEven);
                c.set("current", cell.current);
                line.call<void>("push", c);
            }
            cells.call<void>("push", line);
        }
        out.set("cells", cells);
        return out;
    }

    // {title, samples: [{x, y}], breakEvens: [{x, text}], current: {x, y, text, money} | null,
    //  note}; x in the input's shown unit, y the net return per head in dollars.
    val breakEven(const val& positions, int index) const {
        const std::optional<BudgetInputs> inputs = positionsFrom(positions);
        const InputDef* def = inputAt(index);
        if (!inputs || !def) return val::null();
        const BreakEvenScan scan = breakEvenScan(*inputs, static_cast<InputId>(index), fmt_);
        val out = val::object();
        out.set("title", inputTitle(*def));
        val samples = val::array();
        for (const NetReturnPoint& point : scan.samples) {
            val s = val::object();
            s.set("x", shownValue(*def, point.position));
            s.set("y", point.netReturn);
            samples.call<void>("push", s);
        }
        out.set("samples", samples);
        val evens = val::array();
        for (const std::int32_t position : scan.breakEvens) {
            val e = val::object();
            e.set("x", shownValue(*def, position));
            e.set("text", valueWithUnit(*def, position, fmt_));
            evens.call<void>("push", e);
        }
        out.set("breakEvens", evens);
        if (scan.currentReturn) {
            val c = val::object();
            c.set("x", shownValue(*def, scan.current));
            c.set("y", *scan.currentReturn);
            c.set("text", valueWithUnit(*def, scan.current, fmt_));
            c.set("money", formatMoney(*scan.currentReturn, fmt_, Padding::none));
            out.set("current", c);
        } else {
            out.set("current", val::null());
        }
        out.set("note", breakEvenNote(scan, fmt_));
        return out;
    }

    // An axis label: the input's shown value (x) without its unit, or money.
    val xText(int index, double shown) const {
        const InputDef* def = inputAt(index);
        if (!def) return val::null();
        return val(
            displayText(*def, static_cast<std::int32_t>(std::lround(shown * def->scale)), fmt_));
    }

    std::string moneyText(double value) const { return formatMoney(value, fmt_, Padding::none); }

    // The target as typed: {mode: "per-head".., amount, head, equity} (texts, "" for the
    // default). Answers {problems: [...], limits: [{id, name, text, cell}], interest, words,
    // head, pen: [{id, caption, text}]}; a limit's texts and a pen total's are "" when there is
    // none.
    val targets(const val& positions, const val& typed) const {
        const std::optional<BudgetInputs> inputs = positionsFrom(positions);
        if (!inputs) return val::null();
        const std::string modeText = typed["mode"].as<std::string>();
        const std::string amountText = trimmed(typed["amount"].as<std::string>());
        const std::string headText = trimmed(typed["head"].as<std::string>());
        const std::string equityText = trimmed(typed["equity"].as<std::string>());
        std::vector<std::string> problems;

        Target target;
        target.mode = findTargetMode(modeText).value_or(TargetMode::perHead);
        const std::optional<std::int32_t> head = headCount(headText);
        if (!head)
            problems.push_back("'" + headText + "': " +
                               sentence(refusalMessage(TargetRefusal::headOutOfRange)) + ".");
        target.head = head.value_or(0);
        const auto read = [&](const std::string& text, AmountKind kind, const char* what,
                              double fallback) {
            if (text.empty()) return fallback;
            if (const auto amount = readAmount(text, fmt_, kind)) return *amount;
            problems.push_back("'" + text + "' is not a number: type the " + what + " as in 12" +
                               fmt_.decimalSeparator + "5");
            return std::nan("");
        };
        target.amount = read(amountText, AmountKind::money, "target", 0.0);
        const bool equity = target.mode == TargetMode::roe || target.mode == TargetMode::annualRoe;
        if (equity)
            target.equityPercent = read(equityText, AmountKind::number, "equity share", 100.0);

        val out = val::object();
        Limits limits;
        if (problems.empty()) {
            limits = limitPositions(*inputs, target);
            if (limits.refusal != TargetRefusal::none)
                problems.push_back(sentence(refusalMessage(limits.refusal)));
        }
        out.set("words", problems.empty()
                             ? targetWords(target, amountText.empty() ? "0" : amountText,
                                           equityText.empty() ? "100" : equityText, fmt_)
                             : std::string());
        val rows = val::array();
        for (std::size_t k = 0; k < kLimitInputs.size(); ++k) {
            const Limit& limit = limits.limits[k];
            const InputDef& def = inputDef(kLimitInputs[k]);
            val row = val::object();
            row.set("id", std::string(def.id));
            row.set("name", shortCaption(def));
            row.set("caption", std::string(def.caption));
            row.set("text", problems.empty() ? limitText(limit, LimitWording::sentence, fmt_)
                                             : std::string());
            row.set("cell",
                    problems.empty() ? limitText(limit, LimitWording::cell, fmt_) : std::string());
            rows.call<void>("push", row);
        }
        out.set("limits", rows);
        out.set("problems", arrayOf(problems));
        out.set("interest", interestNote(*inputs, fmt_));
        out.set("head", head ? formatDays(*head, fmt_, Padding::none) : std::string());
        const PenTotals pen = penTotals(*inputs, head.value_or(0), fmt_);
        val totals = val::array();
        for (const PenTotalName& name : kPenTotalNames) {
            val row = val::object();
            row.set("id", std::string(name.id));
            row.set("caption", std::string(name.caption));
            row.set("text", pen[name.total] ? pen[name.total]->text : std::string());
            totals.call<void>("push", row);
        }
        out.set("pen", totals);
        return out;
    }

    // The case of a 100-byte record, as the cases side by side show it: {name, figures: [{id,
    // title, text, value}] (text "" and value null when not computed), failure}.
    val caseSummary(const val& bytes) const {
        const auto raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
        if (raw.size() != kRecordSize) return val::null();
        CaseRecord record;
        std::copy(raw.begin(), raw.end(), record.bytes.begin());
        const BudgetResults budget =
            computeBudget(clampedInputs(record.inputs()), fmt_, Padding::none);
        val out = val::object();
        out.set("name", visibleName(record.name()));
        val figures = val::array();
        for (const OutputId id : kCaseFigures) {
            val f = val::object();
            const bool computed = budget.isComputed(id);
            f.set("id", std::string(outputTable()[static_cast<std::size_t>(id)].id));
            f.set("text", computed ? budget.text(id) : std::string());
            f.set("value", computed ? val(budget.value(id)) : val::null());
            figures.call<void>("push", f);
        }
        out.set("figures", figures);
        out.set("failure", budget.failure ? val(std::string(failureMessage(budget.failure->kind)))
                                          : val::null());
        return out;
    }
    // The risk fields as typed (texts; "" for the default): {volatility, futures, basis,
    // basisSd, commission, putStrike, putPremium, lrpCoverage, lrpPremium, target}. Answers
    // {problems, columns: [{id, title}], strategies: [{id, title, cells: [9 texts]}],
    //  curves: [{title, xs, ps}], summary}.
    val risk(const val& positions, const val& typed) const {
        const std::optional<BudgetInputs> inputs = positionsFrom(positions);
        if (!inputs) return val::null();
        std::vector<std::string> problems;
        const auto field = [&](const char* key) {
            const std::string text = trimmed(typed[key].as<std::string>());
            std::optional<double> value;
            if (text.empty()) return std::pair{text, value};
            const DecimalRead read = readDecimal(text, fmt_.decimalSeparator);
            if (read.status == ReadStatus::ok && std::isfinite(read.value))
                value = read.value;
            else
                problems.push_back("'" + text + "' is not a number: type it as in 12" +
                                   fmt_.decimalSeparator + "5");
            return std::pair{text, value};
        };
        RiskInputs in;
        in.volatilityPercent = field("volatility").second.value_or(in.volatilityPercent);
        in.futures = field("futures").second;
        in.basis = field("basis").second;
        in.basisSd = field("basisSd").second.value_or(0.0);
        in.commission = field("commission").second.value_or(0.0);
        const auto floor = [&](const char* priceKey, const char* premiumKey, const char* what,
                               std::optional<PriceFloor>& out) {
            const auto price = field(priceKey);
            const auto premium = field(premiumKey);
            if (price.first.empty() != premium.first.empty())
                problems.push_back(std::string("Give the ") + what +
                                   " both a price and a premium, or neither");
            else if (price.second && premium.second)
                out = PriceFloor{*price.second, *premium.second};
        };
        floor("putStrike", "putPremium", "put", in.put);
        floor("lrpCoverage", "lrpPremium", "LRP", in.lrp);
        in.target = field("target").second.value_or(0.0);
        if (problems.empty()) {
            const RiskRefusal refusal = checkRiskInputs(in);
            if (refusal != RiskRefusal::none)
                problems.push_back(sentence(riskRefusalMessage(refusal)));
        }
        val out = val::object();
        val columns = val::array();
        for (const RiskFigure& figure : kRiskFigures) {
            val c = val::object();
            c.set("id", std::string(figure.id));
            c.set("title", std::string(figure.title));
            columns.call<void>("push", c);
        }
        out.set("columns", columns);
        val strategies = val::array();
        val curves = val::array();
        std::string summary = "No figures for this case.";
        if (problems.empty()) {
            const RiskModel model = riskModel(*inputs, in);
            if (model.refusal != RiskRefusal::none) {
                std::string message = sentence(riskRefusalMessage(model.refusal));
                if (model.failure)
                    message += " (" + std::string(failureMessage(model.failure->kind)) + ")";
                problems.push_back(message);
            }
            const PriceRisk risk = summarize(model, in.target);
            if (!risk.strategies.empty())
                summary = "Cumulative chance of each net return per head.";
            for (const StrategyRisk& s : risk.strategies) {
                const std::string title(strategyTitle(s.strategy));
                val row = val::object();
                row.set("id", std::string(strategyName(s.strategy)));
                row.set("title", title);
                const auto cells = riskFigureTexts(s, fmt_);
                row.set("cells", arrayOf(cells));
                strategies.call<void>("push", row);
                summary += " " + riskSentence(s, fmt_);
            }
            for (const CumulativeCurve& curve : cumulativeCurves(model, kCurvePoints)) {
                val c = val::object();
                c.set("title", std::string(strategyTitle(curve.strategy)));
                c.set("xs", val::array(curve.xs));
                c.set("ps", val::array(curve.probabilities));
                curves.call<void>("push", c);
            }
        }
        out.set("problems", arrayOf(problems));
        out.set("strategies", strategies);
        out.set("curves", curves);
        out.set("summary", summary);
        out.set("target", in.target);
        return out;
    }

  private:
    // A head count as typed: a whole number from 1 to 100,000, grouped by the locale's
    // separator or not.
    std::optional<std::int32_t> headCount(const std::string& text) const {
        const std::optional<double> value = readAmount(text, fmt_, AmountKind::number);
        if (!value || *value < 1.0 || *value > kMaxHead || std::floor(*value) != *value ||
            text.find_first_of("-(") != std::string::npos ||
            (!fmt_.decimalSeparator.empty() &&
             text.find(fmt_.decimalSeparator) != std::string::npos))
            return std::nullopt;
        return static_cast<std::int32_t>(*value);
    }

    LocaleFormat fmt_;
};

} // namespace

EMSCRIPTEN_BINDINGS(varelto_whatif) {
    emscripten::class_<WhatIf>("WhatIf")
        .constructor<const val&>()
        .function("inputs", &WhatIf::inputs)
        .function("stepChoices", &WhatIf::stepChoices)
        .function("sensitivity", &WhatIf::sensitivity)
        .function("breakEven", &WhatIf::breakEven)
        .function("xText", &WhatIf::xText)
        .function("moneyText", &WhatIf::moneyText)
        .function("targets", &WhatIf::targets)
        .function("caseSummary", &WhatIf::caseSummary)
        .function("risk", &WhatIf::risk);
}

} // namespace varelto
