// The engine as the web page sees it: plain values in, plain values out, nothing of the page
// in here. Inputs and results are addressed by their index in input and calculation order;
// the tables carry the ids, captions and help texts the page lays out. varelto_web.d.ts
// declares everything below for the page.
//
//   new Calculator(settings).checkTyped(4, "0.35") -> {outcome: "accepted", position: 3, error: ""}
//   encodeCaseRecord("Steers", positions) -> the 100 bytes the case file holds
//   exportCsv([record, ...]) -> the bytes `varelto-cli export --format csv` writes for them

#include "interchange/case_csv_import.h"
#include "interchange/case_link.h"
#include "interchange/case_record.h"
#include "interchange/case_rows.h"
#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"
#include "model/messages.h"
#include "report/report.h"
#include "screen/files_rules.h"
#include "screen/form_layout.h"
#include "screen/form_state.h"
#include "screen/help_texts.h"
#include "screen/page_form.h"
#include "web/bindings/web_values.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

namespace {

using emscripten::val;
using web::arrayOf;
using web::inputAt;
using web::localeFrom;
using web::positionsFrom;

val localeTo(const LocaleFormat& fmt) {
    val js = val::object();
    js.set("currencySymbol", fmt.currencySymbol);
    js.set("positiveCurrencyFormat", fmt.positiveCurrencyFormat);
    js.set("negativeCurrencyFormat", fmt.negativeCurrencyFormat);
    js.set("thousandSeparator", fmt.thousandSeparator);
    js.set("decimalSeparator", fmt.decimalSeparator);
    js.set("monthAbbreviations", arrayOf(fmt.monthAbbreviations));
    return js;
}

// The module is built without exceptions, so a call the page gets wrong (an index outside the
// table, a record of the wrong size) answers null instead of reading past the end.
std::optional<CaseRecord> recordFrom(const val& bytes) {
    const auto raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
    if (raw.size() != kRecordSize) return std::nullopt;
    CaseRecord record;
    std::copy(raw.begin(), raw.end(), record.bytes.begin());
    return record;
}

val bytesTo(const std::uint8_t* data, std::size_t size) {
    // A copy, not a view: a view into the module's memory dies when the memory grows.
    val out = val::global("Uint8Array").new_(size);
    out.call<void>("set", val(emscripten::typed_memory_view(size, data)));
    return out;
}

// One function for every list of texts the form answers, rather than one per container.
val stringsTo(std::span<const std::string> texts) {
    val out = val::array();
    for (const std::string& text : texts)
        out.call<void>("push", text);
    return out;
}

val positionsTo(const BudgetInputs& inputs) {
    val out = val::array();
    for (std::int32_t p : inputs.positions)
        out.call<void>("push", p);
    return out;
}

val inputRows() {
    val rows = val::array();
    for (std::size_t i = 0; i < kInputCount; ++i) {
        const InputDef& def = inputTable()[i];
        val row = val::object();
        row.set("id", std::string(def.id));
        row.set("caption", std::string(def.caption));
        row.set("help", std::string(inputHelpText(static_cast<InputId>(i))));
        row.set("whole", def.kind == InputKind::whole);
        row.set("minPos", def.minPos);
        row.set("maxPos", def.maxPos);
        row.set("smallStep", def.arrowStep);
        row.set("largeStep", def.trackStep);
        row.set("designPos", def.designPos);
        row.set("defaultPos", def.defaultPos);
        row.set("rejection", arrayOf(rejectionLines(def)));
        rows.call<void>("push", row);
    }
    return rows;
}

val outputRows() {
    val rows = val::array();
    for (std::size_t i = 0; i < kOutputCount; ++i) {
        const OutputDef& def = outputTable()[i];
        val row = val::object();
        row.set("id", std::string(def.id));
        row.set("caption", std::string(def.caption));
        row.set("help", std::string(resultHelpText(static_cast<OutputId>(i))));
        rows.call<void>("push", row);
    }
    return rows;
}

template <std::size_t N> val groupsTo(const std::array<FormGroup, N>& groups) {
    val out = val::array();
    for (const FormGroup& g : groups) {
        val group = val::object();
        group.set("heading", std::string(g.heading));
        group.set("first", g.first);
        group.set("count", g.count);
        out.call<void>("push", group);
    }
    return out;
}

val texts() {
    val out = val::object();
    out.set("inputGroups", groupsTo(kInputGroups));
    out.set("resultGroups", groupsTo(kResultGroups));
    out.set("notYetComputed", std::string(kNotYetComputed));
    out.set("help", std::string(generalHelpText()));
    out.set("pageHelp", std::string(pageHelpText()));
    out.set("about", arrayOf(aboutLines()));
    out.set("rangesAbout", std::string(rangesAboutText()));
    out.set("defaultCaseName", defaultCase().name);
    out.set("positiveCurrencyLayouts", arrayOf(kPositiveCurrencyLayouts));
    out.set("negativeCurrencyLayouts", arrayOf(kNegativeCurrencyLayouts));
    out.set("usEnglish", localeTo(usEnglish()));
    return out;
}

// The calculations that depend on the locale, with the settings converted once, when the page
// makes it (new Calculator(settings)), as a LocaleFormat is made once and passed in.
class Calculator {
  public:
    explicit Calculator(const val& settings) : fmt_(localeFrom(settings)) {}

    val displayText(int index, std::int32_t position) const {
        const InputDef* def = inputAt(index);
        return def ? val(varelto::displayText(*def, position, fmt_)) : val::null();
    }

    val emptyText(int index) const {
        const InputDef* def = inputAt(index);
        return def ? val(varelto::emptyText(*def, fmt_)) : val::null();
    }

    val checkTyped(int index, const std::string& text) const {
        const InputDef* def = inputAt(index);
        if (!def) return val::null();
        const TypedCheck check = varelto::checkTyped(*def, text, fmt_);
        static constexpr const char* kOutcomes[] = {"accepted", "outOfRange", "notANumber",
                                                    "overflow"};
        val out = val::object();
        out.set("outcome", std::string(kOutcomes[static_cast<int>(check.outcome)]));
        out.set("position", check.position);
        out.set("error", check.error);
        // Refused under the default ranges, taken under today's.
        out.set("todayAccepts", check.outcome == TypedCheck::Outcome::outOfRange &&
                                    todayRangesAccept(static_cast<InputId>(index), text, fmt_));
        return out;
    }

    // {texts: [15] ("" where not reached), reached: steps set, failure: message or null}
    val computeBudget(const val& positions) const {
        const std::optional<BudgetInputs> inputs = positionsFrom(positions);
        if (!inputs) return val::null();
        const BudgetResults r = varelto::computeBudget(*inputs, fmt_);
        val out = val::object();
        out.set("texts", arrayOf(r.texts));
        out.set("reached", r.stepsReached());
        out.set("failure",
                r.failure ? val(std::string(failureMessage(r.failure->kind))) : val::null());
        return out;
    }

    val formatDate(int year, int month, int day) const {
        if (month < 1 || month > 12) return val::null();
        return val(varelto::formatDate({year, month, day}, fmt_));
    }

  private:
    LocaleFormat fmt_;
};

std::vector<CaseRecord> recordsFrom(const val& list) {
    std::vector<CaseRecord> records;
    const auto count = list["length"].as<unsigned>();
    records.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        if (const std::optional<CaseRecord> record = recordFrom(list[i]))
            records.push_back(*record);
    return records;
}

// The form of the page: the screen model's page form (screen/page_form.h) over the window's
// state, one call per user event. Each call answers what the page then draws:
//   {boxes: [17], problems: [17] ("" where the box reads), notes: [17], waiting, failure,
//    results: [15] ("not computed" past a failure), date, caseName, positions: [17],
//    recalculated: bool, message: "untouched" | "shown" | "hidden", messageLines,
//    errors: [error box texts]}
// Typing, leaving a box and stepping put nothing in the error box: a failed recalculation is
// the failure line beside the results. A failure that ends a change the page made (a case
// shown, a save) is among the errors: the page's event is its dispatch point.
class Form {
  public:
    // The clock is the page's: today() answers {year, month, day}.
    Form(const val& settings, const val& today)
        : fmt_(localeFrom(settings)), today_(today), form_(fmt_, [this] { return date(); }) {}
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    val typed(int index, const std::string& text) {
        if (!inputAt(index)) return val::null();
        form_.typed(static_cast<InputId>(index), text);
        return view();
    }

    val left(int index) {
        if (!inputAt(index)) return val::null();
        form_.left(static_cast<InputId>(index));
        return view();
    }

    val arrow(int index, bool up) {
        if (!inputAt(index)) return val::null();
        form_.arrow(static_cast<InputId>(index), up);
        return view();
    }

    val track(int index, bool up) {
        if (!inputAt(index)) return val::null();
        form_.track(static_cast<InputId>(index), up);
        return view();
    }

    // The page's Today's ranges ("default" or "today"): the case shown again under them, and
    // ranges: the name taken.
    val setRanges(const std::string& name) {
        val out = view(form_.setRanges(findRangeSet(name).value_or(RangeSet::standard)));
        out.set("ranges", std::string(rangeSetName(form_.state().ranges())));
        return out;
    }

    // The Help text's line on Today's ranges, amounts in the page's locale.
    std::string rangesHelp() const { return rangesHelpText(FormFace::page, fmt_); }

    val showCase(const std::string& name, const val& positions) {
        const std::optional<BudgetInputs> inputs = positionsFrom(positions);
        if (!inputs) return val::null();
        form_.settle();
        return view(form_.state().showCase(name, *inputs));
    }

    // Files' OPEN: every record of the name shown in order.
    val openCases(const val& records, const std::string& name) {
        const std::vector<CaseRecord> cases = recordsFrom(records);
        form_.settle();
        return view(varelto::openCases(form_.state(), cases, name));
    }

    // A link opened (the page's address on arrival, or its part after '#' changed): the case it
    // holds shown whole, as a case is opened, and not saved; a damaged or foreign link changes
    // nothing. The view, and link: {opened, shownName (of the case shown), problem ("the link
    // is damaged: ...", without a full stop; "" when opened), notice (a link without a check:
    // a sentence to show with the case; "" otherwise)}.
    val openLink(const std::string& link) {
        CaseLinkRead read = readCaseLink(link);
        std::optional<FormFailure> failure;
        std::string shownName;
        if (read.linked) {
            shownName = visibleName(read.linked->name);
            form_.settle();
            failure = form_.state().showCase(std::move(read.linked->name), read.linked->inputs);
        }
        val out = view(failure);
        val opened = val::object();
        opened.set("opened", read.linked.has_value());
        opened.set("shownName", shownName);
        opened.set("problem", read.problem);
        opened.set("notice", read.notice);
        out.set("link", opened);
        return out;
    }

    // Files' SAVE: the view, and save: {outcome: "askForName" | "refused" | "store",
    // record: the 100 bytes to store or null, notice}.
    val save(const std::string& name) {
        const SaveDecision decision = decideSave(form_.state(), name);
        val out = view(decision.failure);
        static constexpr const char* kOutcomes[] = {"askForName", "refused", "store"};
        val save = val::object();
        save.set("outcome", std::string(kOutcomes[static_cast<int>(decision.outcome)]));
        save.set("record", decision.outcome == SaveDecision::Outcome::store
                               ? bytesTo(decision.record.bytes.data(), decision.record.bytes.size())
                               : val::null());
        save.set("notice", decision.notice);
        out.set("save", save);
        return out;
    }

  private:
    val view(const std::optional<FormFailure>& failure = std::nullopt) {
        const FormState& state = form_.state();
        const FormState::Changes changes = form_.takeChanges();
        static constexpr const char* kMessages[] = {"untouched", "shown", "hidden"};
        std::array<std::string, kInputCount> boxes, problems, notes;
        for (int i = 0; i < kInputCount; ++i) {
            boxes[i] = form_.boxText(static_cast<InputId>(i));
            problems[i] = form_.problem(static_cast<InputId>(i));
            notes[i] = form_.note(static_cast<InputId>(i));
        }
        std::array<std::string, kOutputCount> results;
        for (int k = 0; k < kOutputCount; ++k)
            results[k] = form_.resultText(static_cast<OutputId>(k));
        val out = val::object();
        out.set("boxes", stringsTo(boxes));
        out.set("problems", stringsTo(problems));
        out.set("notes", stringsTo(notes));
        out.set("waiting", form_.waitingText());
        out.set("failure", form_.failureLine());
        out.set("results", stringsTo(results));
        out.set("date", state.dateText());
        out.set("caseName", state.caseName());
        out.set("positions", positionsTo(state.positions()));
        out.set("recalculated", changes.recalculations > 0);
        out.set("message", std::string(kMessages[static_cast<int>(changes.message)]));
        out.set("messageLines", stringsTo(state.messageLines()));
        val errors = val::array();
        for (const FormFailure& shown : changes.shown)
            errors.call<void>("push", failureText(shown));
        if (failure) errors.call<void>("push", failureText(*failure));
        out.set("errors", errors);
        return out;
    }

    CalendarDate date() const {
        const val d = today_();
        return CalendarDate{d["year"].as<int>(), d["month"].as<int>(), d["day"].as<int>()};
    }

    LocaleFormat fmt_;
    val today_;
    PageForm form_;
};

val clampAt(int index, std::int32_t position) {
    const InputDef* def = inputAt(index);
    return def ? val(clampPosition(*def, position)) : val::null();
}

val reportLines(const std::string& caseLabel, const std::string& dateLabel, const val& inputs,
                const val& results) {
    ReportTexts texts{caseLabel, dateLabel, {}, {}};
    for (std::size_t i = 0; i < kInputCount; ++i)
        texts.inputs[i] = inputs[i].as<std::string>();
    for (std::size_t i = 0; i < kOutputCount; ++i)
        texts.results[i] = results[i].as<std::string>();
    return arrayOf(buildReport(texts));
}

val encodeCaseRecord(const std::string& utf8Name, const val& positions) {
    const std::optional<BudgetInputs> inputs = positionsFrom(positions);
    if (!inputs) return val::null();
    const CaseRecord record = makeCaseRecord(utf8Name, *inputs);
    return bytesTo(record.bytes.data(), record.bytes.size());
}

// {name (UTF-8, as stored), shownName (controls as U+FFFD), positions: [17] as stored}
val decodeCaseRecord(const val& bytes) {
    const std::optional<CaseRecord> record = recordFrom(bytes);
    if (!record) return val::null();
    val out = val::object();
    const std::string name = record->name();
    out.set("name", name);
    out.set("shownName", visibleName(name));
    out.set("positions", positionsTo(record->inputs()));
    return out;
}

// True when the record's name is what a record made from `utf8Name` would store: the test by
// which a case is opened and deleted.
bool recordHasName(const val& bytes, const std::string& utf8Name) {
    const std::optional<CaseRecord> record = recordFrom(bytes);
    return record && caseMatches(*record, utf8Name);
}

// The CSV of the records, as the command line's export writes it under the ranges named
// ("default" or "today"); null when an element is not a record of 100 bytes.
val exportCsv(const val& records, const std::string& ranges) {
    std::string text;
    CaseRowWriter writer(
        ExportFormat::csv, [&text](std::string_view line) { text += line; },
        findRangeSet(ranges).value_or(RangeSet::standard));
    const auto count = records["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
        const std::optional<CaseRecord> record = recordFrom(records[i]);
        if (!record) return val::null();
        writer.row(*record);
    }
    writer.finish();
    return bytesTo(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// A CSV file checked whole, as the command line's import checks it:
//   {records: [100-byte records] (none when refused), notices: [renamed names],
//    problems: ["line 4, column 6 (ADG): ...", ..., "Nothing was imported: 1 problem in a.csv"]}
// A varelto.dat read whole: {records: [100-byte arrays], zeros (all-zero records left out at
// the end), trailing (bytes after the last whole record)}, as the case store counts its cases.
val readCaseFile(const val& bytes) {
    const auto raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
    const FileCases cases = casesOfFile(std::string_view(
        reinterpret_cast<const char*>(raw.data()), raw.size()));
    val records = val::array();
    for (const CaseRecord& record : cases.records)
        records.call<void>("push", bytesTo(record.bytes.data(), record.bytes.size()));
    val out = val::object();
    out.set("records", records);
    out.set("zeros", static_cast<double>(cases.zeroRecords));
    out.set("trailing", static_cast<double>(cases.trailingBytes));
    return out;
}

val importCsv(const val& bytes, const std::string& source) {
    const auto raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
    const CaseImport import = readCaseCsv(std::string(raw.begin(), raw.end()));
    val out = val::object();
    std::vector<std::string> problems;
    if (import.refused()) {
        problems = import.problemTexts();
        problems.push_back(import.refusalSummary(source));
    }
    const ImportedRecords imported = importedRecords(import);
    val records = val::array();
    for (const CaseRecord& record : imported.records)
        records.call<void>("push", bytesTo(record.bytes.data(), record.bytes.size()));
    out.set("records", records);
    out.set("notices", arrayOf(imported.notices));
    out.set("problems", arrayOf(problems));
    return out;
}

} // namespace

EMSCRIPTEN_BINDINGS(varelto) {
    using emscripten::function;
    emscripten::class_<Calculator>("Calculator")
        .constructor<const val&>()
        .function("displayText", &Calculator::displayText)
        .function("emptyText", &Calculator::emptyText)
        .function("checkTyped", &Calculator::checkTyped)
        .function("computeBudget", &Calculator::computeBudget)
        .function("formatDate", &Calculator::formatDate);
    emscripten::class_<Form>("Form")
        .constructor<const val&, const val&>()
        .function("typed", &Form::typed)
        .function("left", &Form::left)
        .function("arrow", &Form::arrow)
        .function("track", &Form::track)
        .function("showCase", &Form::showCase)
        .function("openCases", &Form::openCases)
        .function("openLink", &Form::openLink)
        .function("save", &Form::save)
        .function("setRanges", &Form::setRanges)
        .function("rangesHelp", &Form::rangesHelp);
    function("inputRows", &inputRows);
    function("outputRows", &outputRows);
    function("texts", &texts);
    function("clampPosition", &clampAt);
    function("withFullStop", &withFullStop);
    function("reportLines", &reportLines);
    function("encodeCaseRecord", &encodeCaseRecord);
    function("decodeCaseRecord", &decodeCaseRecord);
    function("recordHasName", &recordHasName);
    function("exportCsv", &exportCsv);
    function("importCsv", &importCsv);
    function("readCaseFile", &readCaseFile);
}

} // namespace varelto
