// The Closeout tab for the page: the saved case chosen as the budget (its record's bytes)
// beside the form's positions, as the screen model lays it out, and the lines of its printed
// page, written by the engine in the page's locale.
//
//   engine.closeoutView(locale, recordBytes, true, positions, "")
//     .bars[8].spoken -> "Selling price: $2.15 a CWT lower than budgeted cost $23.96 a head"

#include "interchange/case_record.h"
#include "report/closeout_report.h"
#include "screen/whatif_closeout.h"
#include "screen/whatif_targets.h"
#include "web/bindings/web_values.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varelto {

namespace {

using emscripten::val;
using web::arrayOf;
using web::cssColour;
using web::positionsFrom;

val rowsOf(const std::vector<CloseoutRowView>& rows) {
    val out = val::array();
    for (const CloseoutRowView& view : rows) {
        val row = val::object();
        row.set("id", view.row.id);
        row.set("caption", view.row.caption);
        row.set("budget", view.row.budget);
        row.set("actual", view.row.actual);
        row.set("difference", view.row.difference);
        row.set("changed", view.row.changed);
        row.set("spoken", view.spoken);
        out.call<void>("push", row);
    }
    return out;
}

// bytes: the saved record of the budget, or null when none is chosen; head: the head count as
// typed ("" per head).
val closeoutPage(const val& locale, const val& bytes, bool casesSaved, const val& positions,
                 const std::string& head) {
    const std::optional<BudgetInputs> actual = positionsFrom(positions);
    if (!actual) return val::null();
    const LocaleFormat fmt = web::localeFrom(locale);
    std::optional<NamedCase> budget;
    if (!bytes.isNull() && !bytes.isUndefined()) {
        const auto raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
        if (raw.size() != kRecordSize) return val::null();
        CaseRecord record;
        std::copy(raw.begin(), raw.end(), record.bytes.begin());
        budget = NamedCase{record.name(), clampedInputs(record.inputs())};
    }
    const std::optional<std::int32_t> pen = head.empty() ? std::nullopt : readHeadCount(head, fmt);
    const CloseoutView view = closeoutView(budget, casesSaved, *actual, fmt, pen);

    val out = val::object();
    out.set("empty", view.empty);
    out.set("budgetName", view.budgetName);
    out.set("same", view.sameText);
    out.set("budgetLabel", std::string(kCloseoutBudgetLabel));
    out.set("tableCaption", std::string(kCloseoutTableCaption));
    out.set("columns", arrayOf(kCloseoutColumnTitles));
    out.set("chartCaption", view.chartCaption);
    out.set("help", std::string(closeoutHelpText()));
    out.set("inputs", rowsOf(view.inputs));
    out.set("results", rowsOf(view.results));
    val bars = val::array();
    for (const CloseoutBarView& bar : view.bars) {
        val b = val::object();
        b.set("caption", bar.caption);
        b.set("amount", bar.amount);
        b.set("spoken", bar.spoken);
        b.set("tone", std::string(toneName(bar.tone)));
        b.set("colour", cssColour(bar.colour));
        b.set("from", bar.from);
        b.set("to", bar.to);
        bars.call<void>("push", b);
    }
    out.set("bars", bars);
    out.set("zeroAt", view.zeroAt);
    val ticks = val::array();
    for (const CloseoutTick& tick : view.ticks) {
        val t = val::object();
        t.set("at", tick.at);
        t.set("text", tick.text);
        ticks.call<void>("push", t);
    }
    out.set("ticks", ticks);
    val total = val::object();
    total.set("caption", view.total.caption);
    total.set("amount", view.total.amount);
    out.set("total", total);
    out.set("printed", view.empty.empty()
                           ? arrayOf(closeoutReport(view.budgetName, "The form", view.texts, pen))
                           : val::array());
    return out;
}

} // namespace

EMSCRIPTEN_BINDINGS(varelto_closeout) {
    emscripten::function("closeoutView", &closeoutPage);
}

} // namespace varelto
