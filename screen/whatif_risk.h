#pragma once
// The Risk tab as every face shows it: its ten fields as typed read into the price-risk inputs
// (or the lines that say what is wrong), and the answer as a table of each strategy's figures,
// their cumulative curves and a summary in words.
//
//   readRiskRequest({"", "", "", "", "", "", "1.5", "", "", ""}, usEnglish()).problems
//     -> {"Give the put a strike to go with its premium"}

#include "analysis/risk.h"
#include "model/format.h"
#include "model/inputs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

// The fields, in the order of the form.
enum class RiskField {
    volatility,
    futures,
    basis,
    basisSd,
    commission,
    putStrike,
    putPremium,
    lrpCoverage,
    lrpPremium,
    target
};
inline constexpr int kRiskFieldCount = 10;

struct RiskFieldDef {
    RiskField field;
    std::string_view key;         // its name in the page's call and in remembered settings
    std::string_view caption;     // its label where it stands on a row of its own
    std::string_view placeholder; // what an empty box stands for
};
inline constexpr std::array<RiskFieldDef, kRiskFieldCount> kRiskFields{{
    {RiskField::volatility, "volatility", "Futures volatility, % a year", "15"},
    {RiskField::futures, "futures", "Futures price now for the sale month, $ per CWT",
     "the selling price"},
    {RiskField::basis, "basis", "Basis, $ per CWT", "selling price less futures"},
    {RiskField::basisSd, "basisSd", "Basis standard deviation, $ per CWT", "0"},
    {RiskField::commission, "commission", "Commission, $ per CWT", "0"},
    {RiskField::putStrike, "putStrike", "Put strike, $ per CWT", "strike"},
    {RiskField::putPremium, "putPremium", "Put premium, $ per CWT", "fair"},
    {RiskField::lrpCoverage, "lrpCoverage", "LRP coverage price, $ per CWT", "coverage price"},
    {RiskField::lrpPremium, "lrpPremium", "LRP premium, $ per CWT", "fair"},
    {RiskField::target, "target", "Target net return per head, $", "0"},
}};
static_assert(
    [] {
        for (std::size_t k = 0; k < kRiskFields.size(); ++k)
            if (static_cast<std::size_t>(kRiskFields[k].field) != k) return false;
        return true;
    }(),
    "kRiskFields is in the order of RiskField");

// The number of points along each cumulative curve.
inline constexpr int kRiskCurvePoints = 101;

// The chart of the cumulative curves, as both faces draw it: its axis titles, its ground and
// the shading of the loss side (x below 0), and a line style for each strategy in the model's
// order: a colour (0xRRGGBB) from a palette colour-blind readers tell apart, each at least 3:1
// against the ground and the shading, and a dash pattern of its own (lengths in pixels, "" a
// solid line) so that the curves read in grey too.
inline constexpr std::string_view kRiskChartXTitle = "Net return ($ per head)";
inline constexpr std::string_view kRiskChartYTitle = "Chance of at most (%)";
inline constexpr std::uint32_t kRiskChartGround = 0xffffff;
inline constexpr std::uint32_t kRiskLossShading = 0xf0e0d8;
struct RiskLineStyle {
    std::uint32_t colour;
    std::string_view dashes;
};
inline constexpr std::array<RiskLineStyle, 4> kRiskLineStyles{{
    {0x0072b2, ""},         // blue
    {0xd55e00, "8 4"},      // vermilion
    {0x00805d, "2 3"},      // bluish green, darkened
    {0xb0508a, "10 3 2 3"}, // reddish purple, darkened
}};

using RiskTexts = std::array<std::string, kRiskFieldCount>;

// Whether a field's text is worth remembering: empty, or a number.
bool riskTextReads(std::string_view text, const LocaleFormat& fmt);

// A put or LRP given a price but no premium takes its fair premium (filled in by riskView);
// headText is the Targets tab's head count: when it reads, the hedge and the put come in whole
// contracts for that pen (when it does not, the Targets tab says why, and the hedge is per head).
struct RiskRequest {
    std::optional<RiskInputs> inputs; // when problems is empty
    std::vector<std::string> problems;
    bool fairPut = false;
    bool fairLrp = false;
};
RiskRequest readRiskRequest(const RiskTexts& texts, const LocaleFormat& fmt,
                            std::string_view headText = {});

struct RiskColumn {
    std::string id;                                     // the strategy's name: "cash"
    std::string title;                                  // "Cash"
    std::array<std::string, kRiskFigures.size()> cells; // in the order of kRiskFigures
};

struct RiskCurveView {
    std::string title;
    std::vector<double> xs;
    std::vector<double> probabilities;
};

// The table's row titles as the tab shows them, in the order of kRiskFigures: plain words, the
// terms of the trade being the Help's; the chance of the target names the target.
//   {"Chance of a loss", "Chance of no loss", "Average", "1 in 20 below", ...}
//   target 25: "Chance of $25.00 or more"
using RiskRowTitles = std::array<std::string, kRiskFigures.size()>;
RiskRowTitles riskRowTitles(double target, const LocaleFormat& fmt);

struct RiskView {
    std::vector<std::string> problems; // the case's own refusal, if any
    // What the figures rest on, one line each: the contracts for the pen (or that the pen is
    // too small for one, and what that means), a fair premium used.
    std::vector<std::string> notes;
    // Beside each premium box, when its price is given: "Fair premium $1.23: what the put pays
    // back on average"; the LRP's says that the premium quoted is after its subsidy. None for a
    // put on a pen too small for one contract.
    std::string putFair;
    std::string lrpFair;
    RiskRowTitles rowTitles;
    std::vector<RiskColumn> strategies;
    std::vector<RiskCurveView> curves;
    std::string summary; // "Cumulative chance of each net return per head. ..."
    double target = 0.0;
};
// The answer for a read request (some tens of milliseconds: a face may run it apart).
RiskView riskView(const BudgetInputs& inputs, const RiskRequest& request, const LocaleFormat& fmt);

} // namespace varelto
