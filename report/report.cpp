#include "report/report.h"

#include <string_view>
#include <utility>

namespace varelto {

namespace {

// One row of the report: a fixed text, then (unless none) the display text of an input box
// or a result label appended with nothing between.
struct ReportRow {
    enum class Source { none, caseLabel, dateLabel, input, result };
    std::string_view text;
    Source source = Source::none;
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
    {"Daily yardage charge, $ per head per day, = ", S::input, static_cast<int>(InputId::dayYard)},
    {"Beginning (purchase) weight, lbs., = ", S::input, static_cast<int>(InputId::BeginWt)},
    {"Ending (sell) weight, lbs., = ", S::input, static_cast<int>(InputId::EndWt)},
    {"Expected daily weight gain, lbs., = ", S::input, static_cast<int>(InputId::ADG)},
    {"Expected conversion, lb. feed per  lb. gain, = ", S::input,
     static_cast<int>(InputId::FeedCon)},
    {"Shrink (wt. loss hauling to feedlot), % , = ", S::input, static_cast<int>(InputId::Shrink)},
    {"Death loss, % , = ", S::input, static_cast<int>(InputId::Death)},
    {"Processing charge, $ per head, = ", S::input, static_cast<int>(InputId::ProcCharge)},
    {" "},
    {"PURCHASING, SELLING, AND INTEREST"},
    {"Interest rate, %, = ", S::input, static_cast<int>(InputId::Interest)},
    {"Purchase price, $ per CWT , = ", S::input, static_cast<int>(InputId::PurchPrice)},
    {"Selling price, $ per CWT , = ", S::input, static_cast<int>(InputId::SellPrice)},
    {" "},
    {"ASSOCIATED COSTS"},
    {"Preg check and abortion, $ per head, = ", S::input, static_cast<int>(InputId::PregCheck)},
    {"Vet, drugs and supplies, $ per head, = ", S::input, static_cast<int>(InputId::Vet)},
    {"Hauling cost to lot, $ per head, = ", S::input, static_cast<int>(InputId::Haul)},
    {"Hauling to slaughter, $ per head , = ", S::input, static_cast<int>(InputId::HaulS)},
    {"Miscellaneous charges, $ per head, = ", S::input, static_cast<int>(InputId::Misc)},
    {" "},
    {"COST AND RETURN PROJECTIONS"},
    {"Calculated number of days on feed, = ", S::result, static_cast<int>(OutputId::noDays)},
    {" "},
    {"VARIABLE COSTS ($ per head)"},
    {"Feedlot ration charge = ", S::result, static_cast<int>(OutputId::FRC)},
    {"Feedlot ration charge, ($ per day) , = ", S::result, static_cast<int>(OutputId::FRCD)},
    {"Yardage charge = ", S::result, static_cast<int>(OutputId::Yardage)},
    {"Interest charge = ", S::result, static_cast<int>(OutputId::intcalc)},
    {"Total Variable Costs = ", S::result, static_cast<int>(OutputId::TVC)},
    {" "},
    {"COST OF GAIN ($ per CWT) "},
    {"Feed costs = ", S::result, static_cast<int>(OutputId::feedcostGain)},
    {"Total costs = ", S::result, static_cast<int>(OutputId::TCGain)},
    {" "},
    {"RETURNS ($ per head)"},
    {"Value at sale = ", S::result, static_cast<int>(OutputId::saleval)},
    {"Purchase cost = ", S::result, static_cast<int>(OutputId::purchCost)},
    {"Death loss = ", S::result, static_cast<int>(OutputId::deathLoss)},
    {"Gross returns = ", S::result, static_cast<int>(OutputId::Gret)},
    {"Gross returns minus variable costs, = ", S::result, static_cast<int>(OutputId::GretMV)},
    {" "},
    {"BREAK-EVEN PRICES ($ per CWT)"},
    {"Selling price = ", S::result, static_cast<int>(OutputId::BESell)},
    {"Purchasing price = ", S::result, static_cast<int>(OutputId::BEpurch)},
};

} // namespace

std::vector<std::string> buildReport(const ReportTexts& texts) {
    std::vector<std::string> lines;
    lines.reserve(kReportLineCount);
    for (const ReportRow& row : kRows) {
        std::string line(row.text);
        switch (row.source) {
        case S::none:
            break;
        case S::caseLabel:
            line += texts.caseLabel;
            break;
        case S::dateLabel:
            line += texts.dateLabel;
            break;
        case S::input:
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
