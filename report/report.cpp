/*
 * Builds the printed page from a constant table that fixes the wording and order of its lines, and
 * from texts the caller has already formatted. buildReport walks the table once and makes one line
 * per row, appending at most one text to the row's own words. A row names its text by source and
 * index, so the inputs and results in ReportTexts must stand in the order of InputId and OutputId.
 * No state is kept between calls.
 */
#include "report/report.h"

#include <string_view>
#include <utility>

namespace varelto {

namespace {

// One row of the report: a fixed text, then (unless none) the display text of an input box
// or a result label appended with nothing between.
struct ReportRow {
    // Needed beside the index because the two id types share the same numbers: 7 with input is the
    // death loss rate, while 7 with result is whatever OutputId puts there.
    enum class Source { none, caseLabel, dateLabel, input, result };
    // A view of a string literal, which lives as long as the program, so the table owns no text.
    // It is empty for the case and date lines, which then consist of the caller's label alone.
    std::string_view text;
    Source source = Source::none;
    // An InputId or an OutputId as a number, depending on source; not read for the other sources.
    int index = 0;
};

using S = ReportRow::Source;

// The blanks are part of the printed page: "per  lb." has two, "% , = " one before the comma.
constexpr ReportRow kRows[kReportLineCount] = {
    {"VARELTO - DATA AND RESULTS"},
    {"", S::caseLabel},
    {"", S::dateLabel},
    {" "},
    {"FEEDLOT PERFORMANCE AND COSTS"},
    {"Feedlot ration charge, $ per ton, = ", S::input, static_cast<int>(InputId::rationCharge)},
    {"Daily yardage charge, $ per head per day, = ", S::input,
     static_cast<int>(InputId::dailyYardage)},
    {"Beginning (purchase) weight, lbs., = ", S::input, static_cast<int>(InputId::beginWeight)},
    {"Ending (sell) weight, lbs., = ", S::input, static_cast<int>(InputId::endWeight)},
    {"Expected daily weight gain, lbs., = ", S::input, static_cast<int>(InputId::dailyGain)},
    {"Expected conversion, lb. feed per  lb. gain, = ", S::input,
     static_cast<int>(InputId::feedConversion)},
    {"Shrink (wt. loss hauling to feedlot), % , = ", S::input, static_cast<int>(InputId::shrink)},
    {"Death loss, % , = ", S::input, static_cast<int>(InputId::deathLoss)},
    {"Processing charge, $ per head, = ", S::input, static_cast<int>(InputId::processingCharge)},
    {" "},
    {"PURCHASING, SELLING, AND INTEREST"},
    {"Interest rate, %, = ", S::input, static_cast<int>(InputId::interestRate)},
    {"Purchase price, $ per CWT , = ", S::input, static_cast<int>(InputId::purchasePrice)},
    {"Selling price, $ per CWT , = ", S::input, static_cast<int>(InputId::sellingPrice)},
    {" "},
    {"ASSOCIATED COSTS"},
    {"Preg check and abortion, $ per head, = ", S::input, static_cast<int>(InputId::pregCheck)},
    {"Vet, drugs and supplies, $ per head, = ", S::input, static_cast<int>(InputId::veterinary)},
    {"Hauling cost to lot, $ per head, = ", S::input, static_cast<int>(InputId::haulToFeedlot)},
    {"Hauling to slaughter, $ per head , = ", S::input, static_cast<int>(InputId::haulToSlaughter)},
    {"Miscellaneous charges, $ per head, = ", S::input, static_cast<int>(InputId::miscellaneous)},
    {" "},
    {"COST AND RETURN PROJECTIONS"},
    {"Calculated number of days on feed, = ", S::result, static_cast<int>(OutputId::daysOnFeed)},
    {" "},
    {"VARIABLE COSTS ($ per head)"},
    {"Feedlot ration charge = ", S::result, static_cast<int>(OutputId::rationCost)},
    {"Feedlot ration charge, ($ per day) , = ", S::result,
     static_cast<int>(OutputId::rationCostPerDay)},
    {"Yardage charge = ", S::result, static_cast<int>(OutputId::yardage)},
    {"Interest charge = ", S::result, static_cast<int>(OutputId::interest)},
    {"Total Variable Costs = ", S::result, static_cast<int>(OutputId::totalCosts)},
    {" "},
    {"COST OF GAIN ($ per CWT) "},
    {"Feed costs = ", S::result, static_cast<int>(OutputId::feedCostOfGain)},
    {"Total costs = ", S::result, static_cast<int>(OutputId::totalCostOfGain)},
    {" "},
    {"RETURNS ($ per head)"},
    {"Value at sale = ", S::result, static_cast<int>(OutputId::saleValue)},
    {"Purchase cost = ", S::result, static_cast<int>(OutputId::purchaseCost)},
    {"Death loss = ", S::result, static_cast<int>(OutputId::deathLoss)},
    {"Gross returns = ", S::result, static_cast<int>(OutputId::grossReturns)},
    {"Gross returns minus variable costs, = ", S::result, static_cast<int>(OutputId::netReturn)},
    {" "},
    {"BREAK-EVEN PRICES ($ per CWT)"},
    {"Selling price = ", S::result, static_cast<int>(OutputId::breakEvenSelling)},
    {"Purchasing price = ", S::result, static_cast<int>(OutputId::breakEvenPurchase)},
};

} // namespace

std::vector<std::string> buildReport(const ReportTexts& texts) {
    std::vector<std::string> lines;
    lines.reserve(kReportLineCount);
    for (const ReportRow& row : kRows) {
        std::string line(row.text);
        // There is no default branch: a new Source needs its own case here, or its rows print
        // their fixed text alone.
        switch (row.source) {
        // Headings and spacers end here. A spacer row's text is one blank, so its line is " " and
        // not an empty string.
        case S::none:
            break;
        case S::caseLabel:
            line += texts.caseLabel;
            break;
        case S::dateLabel:
            line += texts.dateLabel;
            break;
        case S::input:
            // sellingPrice is 11, so its row takes inputs[11]; with "74.00" there the line reads
            // "Selling price, $ per CWT , = 74.00".
            line += texts.inputs[static_cast<std::size_t>(row.index)];
            break;
        case S::result:
            line += texts.results[static_cast<std::size_t>(row.index)];
            break;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace varelto
