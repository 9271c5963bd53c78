// What the what-if tabs show, as rows every face draws: the sensitivity grid's cells, the
// Targets tab's limits and pen totals, the Cases tab's columns, the Risk tab's notes.

#include "analysis/limits.h"
#include "analysis/pen.h"
#include "analysis/target_text.h"
#include "screen/whatif_cases.h"
#include "screen/whatif_risk.h"
#include "screen/whatif_sensitivity.h"
#include "screen/whatif_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace varelto {
namespace {

// Each cell is checked against a budget computed afresh here: the base inputs with two of them
// moved, run through computeBudget. The grid must therefore agree with the ordinary budget in
// text, sign and position.
TEST(SensitivityRows, CellsAreTheUnpaddedNetReturnsShadedByTheirSign) {
    const BudgetInputs base = defaultCase().inputs;
    const LocaleFormat fmt = usEnglish();
    const SensitivityRequest request = defaultSensitivityRequest();
    const SensitivityView view = sensitivityView(base, request, fmt);
    // A refused view has no cells, so this and the size checks below stop the test before any
    // header or cell is indexed.
    ASSERT_TRUE(view.refusal.empty());
    ASSERT_EQ(view.rowHeaders.size(), std::size_t{kSensitivityRows});
    ASSERT_EQ(view.columnHeaders.size(), std::size_t{kSensitivityColumns});
    ASSERT_EQ(view.cells.size(), std::size_t{kSensitivityRows});
    EXPECT_EQ(view.rowTitle, "Selling price ($ per CWT)");
    const InputDef& rowDef = inputDef(request.rowInput);
    const InputDef& colDef = inputDef(request.columnInput);
    // The base case sits three steps down and two across, so row r holds base + (r - 3) steps and
    // column c holds base + (c - 2) steps. That is why only r == 3, c == 2 may be marked current
    // below.
    const std::int32_t firstRow = base[request.rowInput] - 3 * request.rowStep;
    const std::int32_t firstCol = base[request.columnInput] - 2 * request.columnStep;
    // The last argument separates the value from its unit. A row header breaks its line there,
    // while the same call without it, used for `where` below, keeps both on one line.
    EXPECT_EQ(view.rowHeaders[0], valueWithUnit(rowDef, firstRow, fmt, "\n"));
    EXPECT_NE(view.rowHeaders[0].find('\n'), std::string::npos);
    int current = 0, profits = 0, losses = 0;
    for (int r = 0; r < kSensitivityRows; ++r)
        for (int c = 0; c < kSensitivityColumns; ++c) {
            const SensitivityCellView& cell = view.cells[r][c];
            BudgetInputs inputs = base;
            inputs[request.rowInput] = firstRow + r * request.rowStep;
            inputs[request.columnInput] = firstCol + c * request.columnStep;
            // Without padding the text starts at its first character. Padded text would fail both
            // the comparison and the check for a leading space.
            const BudgetResults budget = computeBudget(inputs, fmt, Padding::none);
            const double v = budget.value(OutputId::netReturn);
            EXPECT_EQ(cell.text, budget.text(OutputId::netReturn)) << r << ' ' << c;
            EXPECT_NE(cell.text.front(), ' ');
            // A net return of exactly zero is shaded as a loss, since only amounts above zero
            // count as profit.
            EXPECT_EQ(cell.tone, v > 0 ? CellTone::profit : CellTone::loss);
            (v > 0 ? profits : losses)++;
            // 4.5:1 is WCAG's minimum for text of normal size. It is checked cell by cell because
            // the ground changes with the depth of the shading.
            EXPECT_GE(contrastRatio(cell.ink, cell.ground), 4.5) << r << ' ' << c;
            EXPECT_EQ(cell.current, r == 3 && c == 2);
            current += cell.current;
            EXPECT_EQ(cell.where, shortCaption(rowDef) + ' ' +
                                      valueWithUnit(rowDef, inputs[request.rowInput], fmt) + ", " +
                                      shortCaption(colDef) + ' ' +
                                      valueWithUnit(colDef, inputs[request.columnInput], fmt));
            // The two marks are independent, and the comma appears only when both apply: "this
            // case, near break-even", either one alone, or an empty string.
            const std::string marks = std::string(cell.current ? "this case" : "") +
                                      (cell.current && cell.breakEven ? ", " : "") +
                                      (cell.breakEven ? "near break-even" : "");
            EXPECT_EQ(cell.marks, marks);
        }
    // Exactly one cell is the current case, and the grid must hold both signs. If every cell came
    // out alike, one of the two tones would go untested.
    EXPECT_EQ(current, 1);
    EXPECT_GT(profits, 0);
    EXPECT_GT(losses, 0);
    // The largest amount takes the whole colour of its sign.
    const SensitivityCellView* deepest = &view.cells[0][0];
    // The strict comparison keeps the first of equally deep cells, so the result doesn't depend on
    // the sign of the largest amount.
    for (const auto& row : view.cells)
        for (const SensitivityCellView& cell : row)
            if (cell.depth > deepest->depth) deepest = &cell;
    // This is an exact comparison of doubles: the deepest cell must reach 1.0 itself, which lets
    // the next check demand the undiluted profit or loss colour.
    EXPECT_EQ(deepest->depth, 1.0);
    EXPECT_EQ(deepest->ground, deepest->tone == CellTone::profit ? kProfitRgb : kLossRgb);
    EXPECT_EQ(toneName(deepest->tone), deepest->tone == CellTone::profit ? "profit" : "loss");
}

// A failed budget doesn't refuse the whole grid. The view still has its cells, and the failing one
// carries the word, the tone, the ground colour and the reason.
TEST(SensitivityRows, FailedCellsSayErrorAndWhy) {
    BudgetInputs base = defaultCase().inputs;
    const InputDef& end = inputDef(InputId::endWeight);
    // The lightest end weight allowed is used because the default case's budget fails there. The
    // columns step around this weight, so the failure lands inside the grid.
    base[InputId::endWeight] = end.minPos;
    const SensitivityView view = sensitivityView(
        base, {InputId::sellingPrice, 100, InputId::endWeight, end.arrowStep}, usEnglish());
    ASSERT_TRUE(view.refusal.empty());
    const SensitivityCellView& cell = view.cells[0][0];
    // The expected message comes from the budget at the base inputs, not at the cell's own place
    // in the grid, so both must fail with the same kind.
    const BudgetResults budget = computeBudget(base, usEnglish());
    // Besides guarding the dereference below, this stops with a plain message if a change to the
    // defaults makes the case succeed, when the cell checks would no longer mean anything.
    ASSERT_TRUE(budget.failure) << "the lightest end weight no longer fails";
    EXPECT_EQ(cell.text, "error");
    EXPECT_EQ(cell.spoken, "error");
    EXPECT_EQ(cell.tone, CellTone::error);
    EXPECT_EQ(cell.tooltip, failureMessage(budget.failure->kind));
    EXPECT_EQ(cell.ground, kNoValueRgb);
}

TEST(SensitivityRows, RefusalsInWords) {
    const BudgetInputs base = defaultCase().inputs;
    // With one input on both axes a cell would need two values for it at once, so the view comes
    // back with a sentence and no cells.
    const SensitivityView same = sensitivityView(
        base, {InputId::sellingPrice, 100, InputId::sellingPrice, 100}, usEnglish());
    EXPECT_EQ(same.refusal, "Choose two different inputs for the rows and the columns.");
    EXPECT_TRUE(same.cells.empty());
}

TEST(SensitivityRows, StepsAreMultiplesOfTheArrowStep) {
    const InputDef& def = inputDef(InputId::sellingPrice);
    const auto steps = sensitivityStepChoices(InputId::sellingPrice, usEnglish());
    // The loop reads kSensitivityStepMultiples at the same index and the last check reads
    // steps[1], so the sizes must agree first.
    ASSERT_EQ(steps.size(), kSensitivityStepMultiples.size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k].step, def.arrowStep * kSensitivityStepMultiples[k]);
        EXPECT_EQ(steps[k].text, displayText(def, steps[k].step, usEnglish()));
    }
    const SensitivityRequest request = defaultSensitivityRequest();
    // The default row step must be one of the offered choices, the second, or a face listing the
    // choices could not show it as selected.
    EXPECT_EQ(request.rowStep, steps[1].step);
}

TEST(TargetsRows, PenTotalsUnderTheReportsCaptions) {
    const BudgetInputs base = defaultCase().inputs;
    const LocaleFormat fmt = usEnglish();
    // The typed texts are, in order, the kind of target, its amount, the head count and the equity
    // share. The "1,000" is read with its thousands separator and comes back in `head` written the
    // same way.
    const TargetsView view = targetsView(base, {"per-head", "", "1,000", ""}, fmt);
    EXPECT_TRUE(view.problems.empty());
    EXPECT_EQ(view.head, "1,000");
    EXPECT_EQ(view.penHeading, "For the whole pen, 1,000 head");
    const PenTotals pen = penTotals(base, 1000, fmt);
    for (std::size_t k = 0; k < kPenTotalNames.size(); ++k) {
        EXPECT_EQ(view.pen[k].caption, kPenTotalNames[k].caption);
        EXPECT_EQ(view.pen[k].id, kPenTotalNames[k].id);
        // A pen total may be absent, so it is asserted before the next line dereferences it.
        ASSERT_TRUE(pen[kPenTotalNames[k].total]);
        EXPECT_EQ(view.pen[k].text, pen[kPenTotalNames[k].total]->text);
    }
    // The amount box was left empty above, so the expected limits come from a default Target: an
    // empty box and a default target must lead to the same limits.
    const Limits limits = limitPositions(base, Target{});
    for (std::size_t k = 0; k < kLimitInputs.size(); ++k) {
        EXPECT_EQ(view.limits[k].id, inputDef(kLimitInputs[k]).id);
        EXPECT_EQ(view.limits[k].cell, limitText(limits.limits[k], LimitWording::cell, fmt));
        EXPECT_EQ(view.limits[k].sentence,
                  limitText(limits.limits[k], LimitWording::sentence, fmt));
    }
    EXPECT_FALSE(view.words.empty());
    // Whether the equity share counts follows from the kind of target: not for "per-head", but for
    // "roe" it does, even when another field is refused, as the next test shows.
    EXPECT_FALSE(view.equityUsed);
}

TEST(TargetsRows, AProblemLeavesNoLimitsAndNoPen) {
    const TargetsView view =
        targetsView(defaultCase().inputs, {"roe", "", "none", "0"}, usEnglish());
    // The head count; the equity share out of range is not reached before every field reads.
    ASSERT_EQ(view.problems.size(), 1u);
    EXPECT_EQ(view.penHeading, "For the whole pen"); // no count where the count is refused
    EXPECT_TRUE(view.equityUsed);
    EXPECT_TRUE(view.words.empty());
    EXPECT_TRUE(view.head.empty());
    // The rows stay in place with empty texts, so a face can keep its table and simply show
    // nothing in it.
    for (const LimitRow& row : view.limits)
        EXPECT_TRUE(row.cell.empty() && row.sentence.empty());
    for (const PenRow& row : view.pen)
        EXPECT_TRUE(row.text.empty()) << row.id;
}

// Worked by hand from the budget per head (net return N, capital C = purchase cost plus
// variable costs, D days on feed): r = N / (E * C), simple r * 365 / D, compounded
// (1 + r)^(365 / D) - 1. The default case: N 16.22767, C 819.57233, D 142.333; the loss case
// (selling price 60, purchase weight 500): N -83.85315, C 752.49315, D 208.333.
TEST(TargetsRows, ReturnsOnTheMoneyBesideThePen) {
    BudgetInputs loss = defaultCase().inputs;
    // Positions count in the input's smallest digit: the price has two decimals, so 6000 is $60.00
    // per CWT, while the weight of 500 is in whole pounds.
    loss[InputId::sellingPrice] = 6000;
    loss[InputId::beginWeight] = 500;
    LocaleFormat comma = usEnglish();
    comma.decimalSeparator = ",";
    struct Row {
        const char* name;
        BudgetInputs inputs;
        TargetTexts typed;
        LocaleFormat fmt;
        // Each array holds the return for the period, the simple yearly rate and the compounded
        // one. For the default case 16.22767 / 819.57233 is 1.98 %, times 365 / 142.333 is 5.08 %,
        // and 1.0198 to the power 2.564 less 1 is 5.16 %.
        std::vector<std::array<std::string, 3>> returns; // on capital, then on equity
    };
    // With 10 % equity the loss case gives r = -83.85315 / 75.24932 = -1.1143. Then 1 + r is below
    // zero and has no real fractional power, so the compounded rate reads "not defined" while the
    // first two figures still stand.
    const std::vector<Row> rows = {
        {"default case, no equity share counted",
         defaultCase().inputs,
         {"per-head", "", "100", "40"},
         usEnglish(),
         {{"1.98 %", "5.08 %", "5.16 %"}}},
        {"default case, 40 % equity",
         defaultCase().inputs,
         {"roe", "", "100", "40"},
         usEnglish(),
         {{"1.98 %", "5.08 %", "5.16 %"}, {"4.95 %", "12.69 %", "13.19 %"}}},
        {"an empty equity box is 100 %",
         defaultCase().inputs,
         {"annual-roe", "", "100", ""},
         usEnglish(),
         {{"1.98 %", "5.08 %", "5.16 %"}, {"1.98 %", "5.08 %", "5.16 %"}}},
        {"a loss, 25 % equity, decimal comma",
         loss,
         {"roe", "", "100", "25"},
         comma,
         {{"-11,14 %", "-19,52 %", "-18,70 %"}, {"-44,57 %", "-78,09 %", "-64,44 %"}}},
        {"more lost than the equity: no compounding",
         loss,
         {"roe", "", "100", "10"},
         usEnglish(),
         {{"-11.14 %", "-19.52 %", "-18.70 %"}, {"-111.43 %", "-195.23 %", "not defined"}}},
        {"a head count that does not read leaves the returns",
         defaultCase().inputs,
         {"per-head", "", "none", ""},
         usEnglish(),
         {{"1.98 %", "5.08 %", "5.16 %"}}},
        {"an equity share out of range: no return on equity",
         defaultCase().inputs,
         {"roe", "", "100", "0"},
         usEnglish(),
         {{"1.98 %", "5.08 %", "5.16 %"}}},
    };
    for (const Row& row : rows) {
        const TargetsView view = targetsView(row.inputs, row.typed, row.fmt);
        // The count is itself a result: one row means that no return on equity is shown, either
        // because the kind of target doesn't use it or because the share was refused.
        ASSERT_EQ(view.returns.size(), row.returns.size()) << row.name;
        for (std::size_t k = 0; k < row.returns.size(); ++k) {
            EXPECT_EQ(view.returns[k].id, k == 0 ? "capital" : "equity") << row.name;
            EXPECT_EQ(view.returns[k].caption,
                      k == 0 ? kReturnOnCapitalCaption : kReturnOnEquityCaption);
            EXPECT_EQ(view.returns[k].texts, row.returns[k]) << row.name;
        }
    }
}

// Net return is taken out of kSummaryColumns and put first. The other columns keep their order
// there, so a column added to that table shows up here without a change to this test.
TEST(CasesRows, NetReturnFirstThenTheCommandLinesOrder) {
    const auto& columns = caseColumns();
    EXPECT_EQ(columns[0].id, "GretMV");
    EXPECT_EQ(columns[0].heading, "Net return");
    EXPECT_EQ(columns[0].unit, "$ per head");
    std::size_t k = 1;
    for (const SummaryColumn& c : kSummaryColumns) {
        // Net return was matched as column 0. Skipping it without advancing k keeps the two lists
        // in step on both sides of its place in the table.
        if (c.result == OutputId::netReturn) continue;
        EXPECT_EQ(columns[k].column.result, c.result);
        EXPECT_EQ(columns[k].column.title, c.title);
        // The heading is checked apart from the title because it must stay on one line.
        EXPECT_EQ(columns[k].heading.find('\n'), std::string::npos);
        ++k;
    }
    EXPECT_EQ(columns[1].heading, "Days on feed");
    EXPECT_EQ(columns[1].unit, "");
}

// One order for every face: the window and the page both sort through caseShownBefore.
TEST(CasesRows, SortedCasesWithoutTheFigureGoBelowEitherWay) {
    const std::optional<double> none;
    struct Row {
        const char* name;
        // A key is the figure, the name and the case's place in the file. caseOrder returns those
        // places, which is what the two expected lists hold.
        std::vector<CaseSortKey> keys; // in the file's order
        // Descending is not simply ascending reversed. With -5, none, 12.5 and 0 the orders are 0
        // 3 2 1 and 2 3 0 1: the figures turn round, but the missing one stays last.
        std::vector<std::size_t> ascending, descending;
    };
    // In the row of names no case has a figure, and there the names do turn round with the
    // direction. "Steers" comes before "steers" when ascending because a capital S is the smaller
    // byte once the letters compare alike.
    const Row rows[] = {
        {"figures, the missing one last both ways",
         {{-5.0, "", 0}, {none, "", 1}, {12.5, "", 2}, {0.0, "", 3}},
         {0, 3, 2, 1},
         {2, 3, 0, 1}},
        {"ties and missing figures keep the file's order",
         {{none, "", 0}, {1.0, "", 1}, {none, "", 2}, {1.0, "", 3}},
         {1, 3, 0, 2},
         {1, 3, 0, 2}},
        {"names: capitals and small letters alike, then bytes",
         {{none, "steers", 0}, {none, "Heifers", 1}, {none, "Steers", 2}, {none, "heifers b", 3}},
         {1, 3, 2, 0},
         {0, 2, 3, 1}},
        {"no cases", {}, {}, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(caseOrder(row.keys, true), row.ascending) << row.name;
        EXPECT_EQ(caseOrder(row.keys, false), row.descending) << row.name;
    }
}

// The contracts for a pen, worked by hand: N x ending weight x (1 - 0.5 % death loss) / size,
// rounded, and the share of the ending weight they cover.
TEST(RiskRows, TheHedgeForThePenInWholeContracts) {
    struct Row {
        std::int32_t endWeight;
        const char* head;
        const char* note; // "" for none
    };
    // 1,000 head at 1,000 lb give 995,000 lb after the death loss, or 24.875 contracts, rounded to
    // 25. The share is taken of the full ending weight, before that loss: 25 x 40,000 / 1,000,000
    // = 100.0 %. For 21 head it is 40,000 / 21,000 = 190.5 %.
    const Row rows[] = {
        // 1,000 lb and over: Live Cattle, 40,000 lb.
        {1000, "1",
         "A pen of 1 head is too small for one Live Cattle futures contract (it takes 21 head "
         "or more): no futures are sold and no put is bought, so Hedge and Put are the same as "
         "Cash"},
        // 21 x 1,000 lb x 99.5 % = 20,895 lb rounds to 1 contract of 40,000 lb, 20 head to none.
        {1000, "20",
         "A pen of 20 head is too small for one Live Cattle futures contract (it takes 21 head "
         "or more): no futures are sold and no put is bought, so Hedge and Put are the same as "
         "Cash"},
        {1000, "21",
         "Hedge and put for a pen of 21 head: 1 Live Cattle futures contract of "
         "40,000 lb, 190.5 % of the ending weight"},
        {1000, "37",
         "Hedge and put for a pen of 37 head: 1 Live Cattle futures contract of "
         "40,000 lb, 108.1 % of the ending weight"},
        {1000, "1,000",
         "Hedge and put for a pen of 1000 head: 25 Live Cattle futures contracts "
         "of 40,000 lb, 100.0 % of the ending weight"},
        // Below: Feeder Cattle, 50,000 lb.
        {999, "1",
         "A pen of 1 head is too small for one Feeder Cattle futures contract (it takes 26 head "
         "or more): no futures are sold and no put is bought, so Hedge and Put are the same as "
         "Cash"},
        {999, "37",
         "Hedge and put for a pen of 37 head: 1 Feeder Cattle futures contract of "
         "50,000 lb, 135.3 % of the ending weight"},
        {999, "1000",
         "Hedge and put for a pen of 1000 head: 20 Feeder Cattle futures contracts "
         "of 50,000 lb, 100.1 % of the ending weight"},
        // No head count that reads: the hedge per head, said nowhere.
        {1000, "", ""},
        {1000, "0", ""},
    };
    const LocaleFormat fmt = usEnglish();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.endWeight) + " lb, head '" + row.head + "'");
        BudgetInputs inputs = defaultCase().inputs;
        inputs[InputId::endWeight] = row.endWeight;
        // With every risk box empty there is neither a put strike nor an LRP coverage price, so
        // the view has just two strategies, cash and then the hedge.
        const RiskRequest request = readRiskRequest(RiskTexts{}, fmt, row.head);
        const RiskView view = riskView(inputs, request, fmt);
        // An empty or zero head count is no problem on this tab. Those rows expect no note, and a
        // hedge that still differs from cash.
        ASSERT_TRUE(view.problems.empty());
        ASSERT_EQ(view.strategies.size(), 2u);
        // A row without a note expects an empty list, not a list holding one empty string.
        EXPECT_EQ(view.notes, std::string(row.note).empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{row.note});
        // No contract: no hedge, so the hedge's figures are cash's.
        if (std::string(row.note).find("too small") != std::string::npos)
            EXPECT_EQ(view.strategies[1].cells, view.strategies[0].cells);
        else
            EXPECT_NE(view.strategies[1].cells, view.strategies[0].cells);
    }
}

// Beside each premium box, its fair premium; an empty box takes it, says so, and the
// strategy's mean is then cash's (no commission).
TEST(RiskRows, FairPremiumsBesideTheBoxesAndUsedWhereEmpty) {
    const BudgetInputs inputs = defaultCase().inputs;
    const LocaleFormat fmt = usEnglish();
    RiskTexts texts;
    texts[static_cast<std::size_t>(RiskField::putStrike)] = "74";
    texts[static_cast<std::size_t>(RiskField::putPremium)] = "1.80";
    texts[static_cast<std::size_t>(RiskField::lrpCoverage)] = "73.50";
    const RiskView view = riskView(inputs, readRiskRequest(texts, fmt), fmt);
    ASSERT_TRUE(view.problems.empty());
    // The boxes left empty take the defaults, so the expected premiums are computed from a default
    // RiskInputs with only the strike or the coverage price given.
    const RiskInputs defaults;
    const double put = *fairPremium(inputs, defaults, 74);
    const double lrp = *fairPremium(inputs, defaults, 73.5);
    EXPECT_EQ(view.putFair, "Fair premium " + formatMoney(put, fmt, Padding::none) +
                                ": what the put pays back on average");
    EXPECT_EQ(view.lrpFair, "Fair premium " + formatMoney(lrp, fmt, Padding::none) +
                                ": what LRP pays back on average, before subsidy");
    // Only LRP's premium was left empty: said in the command line's words.
    EXPECT_EQ(view.notes,
              std::vector<std::string>{fairPremiumText(Strategy::lrp, PriceFloor{73.5, lrp}, fmt)});
    // The strategies stand in the order cash, hedge, put, LRP. The last two appear here because a
    // strike and a coverage price were typed.
    ASSERT_EQ(view.strategies.size(), 4u);
    const auto mean = [&view](std::size_t k) { return view.strategies[k].cells[2]; };
    // A fair premium equals what the cover pays back on average, so paying it moves the spread of
    // results but not their mean.
    EXPECT_EQ(mean(3), mean(0)); // LRP at its fair premium
    EXPECT_NE(mean(2), mean(0)); // the put at a quote of $1.80
    // No strike, no fair premium to show.
    const RiskView none = riskView(inputs, readRiskRequest(RiskTexts{}, fmt), fmt);
    EXPECT_TRUE(none.putFair.empty());
    EXPECT_TRUE(none.lrpFair.empty());
}

// A put on a pen too small for one contract is not bought: no fair premium beside its box,
// none said used, and its figures are cash's; LRP, sold per head, keeps its own.
TEST(RiskRows, APenTooSmallForOneContractBuysNoPut) {
    const BudgetInputs inputs = defaultCase().inputs;
    const LocaleFormat fmt = usEnglish();
    RiskTexts texts;
    texts[static_cast<std::size_t>(RiskField::putStrike)] = "74";
    texts[static_cast<std::size_t>(RiskField::lrpCoverage)] = "73.50";
    // Five head can't reach half a contract: even at 40,000 lb a contract, each animal would have
    // to weigh over 4,020 lb for 5 x weight x 99.5 % to round up to one.
    const RiskView view = riskView(inputs, readRiskRequest(texts, fmt, "5"), fmt);
    ASSERT_TRUE(view.problems.empty());
    EXPECT_TRUE(view.putFair.empty());
    EXPECT_FALSE(view.lrpFair.empty());
    // The note on the pen's size comes first, then LRP's premium. A put premium wrongly said to be
    // used would make a third note.
    ASSERT_EQ(view.notes.size(), 2u);
    EXPECT_NE(view.notes[0].find("A pen of 5 head is too small"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this tests the note's
    // opening words and leaves the premium itself out.
    EXPECT_EQ(view.notes[1].rfind("LRP at a coverage price of $73.50", 0), 0u);
    ASSERT_EQ(view.strategies.size(), 4u);
    // The put keeps its column although none is bought, and the whole column must equal cash's,
    // not just the mean.
    EXPECT_EQ(view.strategies[2].cells, view.strategies[0].cells);
}

// The table's rows in plain words, the target said in the chance of reaching it; no title
// breaks its line.
TEST(RiskRows, RowTitlesInPlainWords) {
    const LocaleFormat fmt = usEnglish();
    // A target of zero has its own wording, "no loss". Any other target is named as an amount,
    // with a negative one in parentheses.
    const RiskRowTitles atZero = riskRowTitles(0.0, fmt);
    EXPECT_EQ(atZero[0], "Chance of a loss");
    EXPECT_EQ(atZero[1], "Chance of no loss");
    EXPECT_EQ(atZero[3], "1 in 20 below");
    EXPECT_EQ(atZero[8], "Average, worst 1 in 20");
    EXPECT_EQ(riskRowTitles(25.0, fmt)[1], "Chance of $25.00 or more");
    EXPECT_EQ(riskRowTitles(-10.0, fmt)[1], "Chance of ($10.00) or more");
    for (const std::string& title : atZero) {
        EXPECT_EQ(title.find('\n'), std::string::npos) << title;
        // The search minds capitals, so "Median" and "Mean" are looked for as a title would begin
        // with them. The space after "normal" restricts that match to the whole word's end.
        for (const char* jargon : {"percentile", "Median", "Mean", "lognormal", "normal "})
            EXPECT_EQ(title.find(jargon), std::string::npos) << title;
    }
    // The same title must come out when the target is typed into its box, which shows that the
    // text reaches the row titles through the request.
    RiskTexts texts;
    texts[static_cast<std::size_t>(RiskField::target)] = "25";
    EXPECT_EQ(riskView(defaultCase().inputs, readRiskRequest(texts, fmt), fmt).rowTitles[1],
              "Chance of $25.00 or more");
}

// Each curve reads against the chart's ground and the loss shading (WCAG's 3:1 for graphics),
// and the four differ in their dashes as well as their colours.
TEST(RiskRows, ChartLinesStandOutFromTheGroundAndTheShading) {
    // WCAG's relative luminance: each channel is shifted down to its byte, scaled to 0..1, made
    // linear and weighted. For 0x009e73, green is 0x9e = 158, or 0.620, which becomes 0.342 when
    // linear.
    const auto luminance = [](std::uint32_t rgb) {
        double sum = 0.0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        for (int k = 0; k < 3; ++k) {
            const double c = ((rgb >> (16 - 8 * k)) & 0xffU) / 255.0;
            sum += weights[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    // Taking the lighter colour over the darker makes the order of the arguments irrelevant. The
    // 0.05 keeps the divisor above zero for black, so the ratio runs from 1 to 21.
    const auto contrast = [&](std::uint32_t a, std::uint32_t b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    EXPECT_NEAR(contrast(0x009e73, 0xffffff), 3.42, 0.01); // the formula, against a known pair
    for (const RiskLineStyle& style : kRiskLineStyles) {
        EXPECT_GE(contrast(style.colour, kRiskChartGround), 3.0) << std::hex << style.colour;
        EXPECT_GE(contrast(style.colour, kRiskLossShading), 3.0) << std::hex << style.colour;
        // A style is skipped by its address, not its value, so two entries with the same colour or
        // dashes are still compared and caught.
        for (const RiskLineStyle& other : kRiskLineStyles)
            if (&other != &style) {
                EXPECT_NE(other.colour, style.colour);
                EXPECT_NE(other.dashes, style.dashes);
            }
    }
}

} // namespace
} // namespace varelto
