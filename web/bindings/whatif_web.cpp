// The what-if answers for the page: the sensitivity table, the break-even scan, the limit
// prices and pen totals of a target, a saved case's summary and the price risk, each worked
// out and written by the engine in the page's locale, so that the page only lays them out.
//
//   const w = new WhatIf(settings);
//   w.targets(positions, {mode: "per-head", amount: "0", head: "100", equity: ""})
//     .limits[1].text -> "at most $84.21"

#include "analysis/break_even.h"
#include "analysis/side_by_side.h"
#include "interchange/case_record.h"
#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"
#include "screen/chart_ticks.h"
#include "screen/help_texts.h"
#include "screen/whatif_cases.h"
#include "screen/whatif_risk.h"
#include "screen/whatif_sensitivity.h"
#include "screen/whatif_targets.h"
#include "web/bindings/web_values.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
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
using web::cssColour;
using web::inputAt;
using web::positionsFrom;

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The page's rows of {id, label, texts}: one object per row, its label and its texts under the
// keys the page reads ("caption" and "texts" for the returns, "title" and "cells" for the risk
// strategies).
template <typename Row, typename Texts>
val labelledRows(const std::vector<Row>& rows, const char* labelKey, std::string Row::*label,
                 const char* textsKey, Texts Row::*texts) {
    val out = val::array();
    for (const Row& row : rows) {
        val item = val::object();
        item.set("id", row.id);
        item.set(labelKey, row.*label);
        item.set(textsKey, arrayOf(row.*texts));
        out.call<void>("push", item);
    }
    return out;
}

class WhatIf {
  public:
    explicit WhatIf(const val& settings) : fmt_(web::localeFrom(settings)) {}

    // The ranges the form takes ("default" or "today"): the break-even scan, the sensitivity
    // axes and the limit prices follow them.
    void setRanges(const std::string& name) {
        ranges_ = findRangeSet(name).value_or(RangeSet::standard);
    }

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

    // A colour as CSS writes it: "#0072b2".
    static std::string colourText(std::uint32_t rgb) {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text = "#";
        for (int shift = 20; shift >= 0; shift -= 4)
            text += kHex[(rgb >> shift) & 0xfU];
        return text;
    }

    // What the tabs show whatever the case: {modes: [{name, label}], caseColumns: [{id,
    // heading, unit}], sensitivity: {rowInput, rowStepIndex, colInput, colStepIndex},
    // defaultHead, riskFields: [{key, caption, placeholder, help}], riskChart: {xTitle, yTitle,
    // ground, lossShading, styles: [{stroke, dash}]}}.
    val labels() const {
        val out = val::object();
        val modes = val::array();
        for (const TargetModeChoice& choice : kTargetModeChoices) {
            val m = val::object();
            m.set("name", std::string(targetModeName(choice.mode)));
            m.set("label", std::string(choice.label));
            modes.call<void>("push", m);
        }
        out.set("modes", modes);
        val columns = val::array();
        for (const CaseColumn& column : caseColumns()) {
            val c = val::object();
            c.set("id", std::string(column.id));
            c.set("heading", column.heading);
            c.set("unit", column.unit);
            columns.call<void>("push", c);
        }
        out.set("caseColumns", columns);
        const SensitivityRequest opening = defaultSensitivityRequest();
        const auto stepIndex = [this](InputId input, std::int32_t step) {
            const auto steps = sensitivityStepChoices(input, fmt_);
            for (std::size_t k = 0; k < steps.size(); ++k)
                if (steps[k].step == step) return static_cast<int>(k);
            return 0;
        };
        val axes = val::object();
        axes.set("rowInput", static_cast<int>(opening.rowInput));
        axes.set("rowStepIndex", stepIndex(opening.rowInput, opening.rowStep));
        axes.set("colInput", static_cast<int>(opening.columnInput));
        axes.set("colStepIndex", stepIndex(opening.columnInput, opening.columnStep));
        out.set("sensitivity", axes);
        out.set("defaultHead", formatDays(kDefaultPenHead, fmt_, Padding::none));
        out.set("returnSpans", arrayOf(kMoneyReturnSpans));
        val fields = val::array();
        for (const RiskFieldDef& def : kRiskFields) {
            val f = val::object();
            f.set("key", std::string(def.key));
            f.set("caption", std::string(def.caption));
            f.set("placeholder", std::string(def.placeholder));
            f.set("help", std::string(riskFieldHelpText(def.field)));
            fields.call<void>("push", f);
        }
        out.set("riskFields", fields);
        val chart = val::object();
        chart.set("xTitle", std::string(kRiskChartXTitle));
        chart.set("yTitle", std::string(kRiskChartYTitle));
        chart.set("ground", colourText(kRiskChartGround));
        chart.set("lossShading", colourText(kRiskLossShading));
        val styles = val::array();
        for (const RiskLineStyle& style : kRiskLineStyles) {
            val line = val::object();
            line.set("stroke", colourText(style.colour));
            line.set("dash", std::string(style.dashes));
            styles.call<void>("push", line);
        }
        chart.set("styles", styles);
        out.set("riskChart", chart);
        return out;
    }

    // The steps a sensitivity axis may take for an input: [{step, text, label}], the label with
    // the input's unit: "2.00 ($ per CWT)".
    val stepChoices(int index) const {
        const InputDef* def = inputAt(index);
        if (!def) return val::null();
        val out = val::array();
        for (const StepChoice& choice : sensitivityStepChoices(static_cast<InputId>(index), fmt_)) {
            val row = val::object();
            row.set("step", choice.step);
            row.set("text", choice.text);
            row.set("label", choice.text + " (" + unitOf(*def) + ")");
            out.call<void>("push", row);
        }
        return out;
    }

    // {refusal (a sentence, or ""), rowTitle, colTitle, rowName, colName, rows: [{header}],
    //  cols: [{header}], cells: [[{text, tone, ground, ink, marks, breakEven, current,
    //  failure}]]}; tone "profit", "loss", "zero", "error" or "none", ground and ink CSS colours.
    val sensitivity(const val& positions, int rowInput, int rowStep, int colInput,
                    int colStep) const {
        const std::optional<BudgetInputs> inputs = positionsFrom(positions);
        if (!inputs || !inputAt(rowInput) || !inputAt(colInput)) return val::null();
        const SensitivityView view =
            sensitivityView(*inputs,
                            {static_cast<InputId>(rowInput), rowStep,
                             static_cast<InputId>(colInput), colStep, ranges_},
                            fmt_);
        val out = val::object();
        out.set("refusal", view.refusal);
        out.set("rowTitle", view.rowTitle);
        out.set("colTitle", view.columnTitle);
        out.set("rowName", view.rowName);
        out.set("colName", view.columnName);
        out.set("legend", view.legend);
        const auto headers = [](const std::vector<std::string>& texts) {
            val list = val::array();
            for (const std::string& text : texts) {
                val h = val::object();
                h.set("header", oneLine(text));
                list.call<void>("push", h);
            }
            return list;
        };
        out.set("rows", headers(view.rowHeaders));
        out.set("cols", headers(view.columnHeaders));
        val cells = val::array();
        for (const auto& row : view.cells) {
            val line = val::array();
            for (const SensitivityCellView& cell : row) {
                val c = val::object();
                c.set("text", cell.text);
                c.set("tone", std::string(toneName(cell.tone)));
                c.set("ground", cssColour(cell.ground));
                c.set("ink", cssColour(cell.ink));
                c.set("marks", cell.marks);
                if (cell.tone == CellTone::error) c.set("failure", cell.tooltip);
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
        const BreakEvenScan scan = breakEvenScan(*inputs, static_cast<InputId>(index), ranges_);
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

    // A chart axis's round ticks from lo to hi, at most maxTicks of them.
    val ticks(double lo, double hi, int maxTicks) const {
        return val::array(niceTicks(lo, hi, maxTicks));
    }

    // The target as typed: {mode: "per-head".., amount, head, equity} (texts, "" for the
    // default). Answers {problems: [...], equity (whether the share counts), limits: [{id, name,
    // caption, text, cell}], interest, words, head, pen: [{id, caption, text}], returns: [{id,
    // caption, texts: [3]}]}; a limit's texts and a pen total's are "" when there is none.
    val targets(const val& positions, const val& typed) const {
        const std::optional<BudgetInputs> inputs = positionsFrom(positions);
        if (!inputs) return val::null();
        const TargetsView view =
            targetsView(*inputs,
                        {typed["mode"].as<std::string>(), typed["amount"].as<std::string>(),
                         typed["head"].as<std::string>(), typed["equity"].as<std::string>()},
                        fmt_, ranges_);
        val out = val::object();
        out.set("problems", arrayOf(view.problems));
        out.set("equity", view.equityUsed);
        out.set("words", view.words);
        val rows = val::array();
        for (const LimitRow& limit : view.limits) {
            val row = val::object();
            row.set("id", limit.id);
            row.set("name", limit.name);
            row.set("caption", limit.caption);
            row.set("text", limit.sentence);
            row.set("cell", limit.cell);
            rows.call<void>("push", row);
        }
        out.set("limits", rows);
        out.set("interest", view.interest);
        out.set("head", view.head);
        out.set("penHeading", view.penHeading);
        val totals = val::array();
        for (const PenRow& pen : view.pen) {
            val row = val::object();
            row.set("id", pen.id);
            row.set("caption", pen.caption);
            row.set("text", pen.text);
            totals.call<void>("push", row);
        }
        out.set("pen", totals);
        out.set("returns", labelledRows(view.returns, "caption", &ReturnRow::caption, "texts",
                                        &ReturnRow::texts));
        return out;
    }

    // The case of a 100-byte record, as the cases side by side show it: {name, figures: [{id,
    // text, value}] in the order of the columns (text "" and value null when not computed),
    // failure}.
    val caseSummary(const val& bytes) const {
        const auto raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
        if (raw.size() != kRecordSize) return val::null();
        CaseRecord record;
        std::copy(raw.begin(), raw.end(), record.bytes.begin());
        const CaseSummary summary =
            summarizeCase(visibleName(record.name()), clampedInputs(record.inputs()), fmt_);
        val out = val::object();
        out.set("name", summary.name);
        val figures = val::array();
        for (const CaseColumn& column : caseColumns()) {
            const SummaryValue& value = summary.*column.column.value;
            val f = val::object();
            f.set("id", std::string(column.id));
            f.set("text", value.computed ? value.text : std::string());
            f.set("value", value.computed ? val(value.value) : val::null());
            figures.call<void>("push", f);
        }
        out.set("figures", figures);
        out.set("failure", summary.failure ? val(std::string(failureMessage(summary.failure->kind)))
                                           : val::null());
        return out;
    }

    // The order the Cases tab shows its cases in, sorted on a column: keys [{figure (null where
    // there is none), name (in the name column)}] in the file's order -> their indices shown.
    val caseOrder(const val& keys, bool ascending) const {
        const unsigned count = keys["length"].as<unsigned>();
        std::vector<CaseSortKey> sortKeys(count);
        for (unsigned k = 0; k < count; ++k) {
            const val key = keys[k];
            if (key["figure"].isNumber()) sortKeys[k].figure = key["figure"].as<double>();
            if (key["name"].isString()) sortKeys[k].name = key["name"].as<std::string>();
            sortKeys[k].order = k;
        }
        val out = val::array();
        for (const std::size_t index : varelto::caseOrder(sortKeys, ascending))
            out.call<void>("push", static_cast<unsigned>(index));
        return out;
    }

    // The risk fields as typed (texts; "" for the default): {volatility, futures, basis,
    // basisSd, commission, putStrike, putPremium, lrpCoverage, lrpPremium, target, head?} (head:
    // the Targets tab's head count). Answers {problems, notes, putFair, lrpFair, columns: [{id,
    // title}], strategies: [{id, title, cells: [9 texts]}], curves: [{title, xs, ps}], summary,
    // target}.
    val risk(const val& positions, const val& typed) const {
        const std::optional<BudgetInputs> inputs = positionsFrom(positions);
        if (!inputs) return val::null();
        RiskTexts texts;
        for (const RiskFieldDef& field : kRiskFields)
            texts[static_cast<std::size_t>(field.field)] =
                typed[std::string(field.key)].as<std::string>();
        const val head = typed["head"];
        const RiskRequest request =
            readRiskRequest(texts, fmt_, head.isString() ? head.as<std::string>() : std::string());
        RiskView view;
        view.summary = "No figures for this case.";
        if (request.inputs) view = riskView(*inputs, request, fmt_);
        std::vector<std::string> problems = request.problems;
        problems.insert(problems.end(), view.problems.begin(), view.problems.end());
        val out = val::object();
        val columns = val::array();
        for (const RiskFigure& figure : kRiskFigures) {
            val c = val::object();
            c.set("id", std::string(figure.id));
            c.set("title", std::string(figure.title));
            columns.call<void>("push", c);
        }
        out.set("columns", columns);
        val curves = val::array();
        for (const RiskCurveView& curve : view.curves) {
            val c = val::object();
            c.set("title", curve.title);
            c.set("xs", val::array(curve.xs));
            c.set("ps", val::array(curve.probabilities));
            curves.call<void>("push", c);
        }
        out.set("problems", arrayOf(problems));
        out.set("strategies", labelledRows(view.strategies, "title", &RiskColumn::title, "cells",
                                           &RiskColumn::cells));
        out.set("curves", curves);
        out.set("summary", view.summary);
        out.set("notes", arrayOf(view.notes));
        out.set("putFair", view.putFair);
        out.set("lrpFair", view.lrpFair);
        out.set("target", request.inputs ? request.inputs->target : 0.0);
        return out;
    }

    LocaleFormat fmt_;
    RangeSet ranges_ = RangeSet::standard;
};
} // namespace

EMSCRIPTEN_BINDINGS(varelto_whatif) {
    emscripten::class_<WhatIf>("WhatIf")
        .constructor<const val&>()
        .function("setRanges", &WhatIf::setRanges)
        .function("labels", &WhatIf::labels)
        .function("inputs", &WhatIf::inputs)
        .function("stepChoices", &WhatIf::stepChoices)
        .function("sensitivity", &WhatIf::sensitivity)
        .function("breakEven", &WhatIf::breakEven)
        .function("xText", &WhatIf::xText)
        .function("moneyText", &WhatIf::moneyText)
        .function("ticks", &WhatIf::ticks)
        .function("targets", &WhatIf::targets)
        .function("caseSummary", &WhatIf::caseSummary)
        .function("caseOrder", &WhatIf::caseOrder)
        .function("risk", &WhatIf::risk);
}

} // namespace varelto
