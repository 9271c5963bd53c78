// The window's explaining texts. The caption help texts and the Help text keep their
// original blanks: several begin or end with one, and sentences are parted by one or two.

#include "screen/help_texts.h"

#include "varelto_version.h"

namespace varelto {

namespace {

// The seventeen input captions in input order, then the fifteen result captions in
// calculation order.
constexpr std::array<std::string_view, kInputCount + kOutputCount> kCaptionHelp{
    // rationCharge
    "The dollar amount on a per ton basis that the feedlot charges for the ration.  This charge "
    "usually includes the feedlot feed costs, labor, profits, operating expenses, and fixed "
    "costs.",
    // dayYard
    "In addition to (or in replacement of) the ration charge, a feedlot may charge for each head "
    "in the feedlot ($/head/day).",
    // BeginWt
    "The weight of the animal before it is transported to the feedlot.",
    // EndWt
    "The desired animal weight at the end of the feeding period.",
    // ADG
    "Average daily gain (ADG), or the average number of pounds that the animal is expected to "
    "gain per day over the feeding period.",
    // FeedCon
    "The amount of the feedlot ration required to produce one pound of gain.  The conversion rate "
    "will vary depending on type and breed of cattle, cattle condition, season, weather "
    "conditions and the ration fed.  An experienced feedlot operator, or a producer that has fed "
    "large numbers of cattle, will be able to estimate an acceptable conversion rate.  The actual "
    "conversion rate will not be known in advance.",
    // Shrink
    "The percentage that the animal is expected to shrink in weight during transport to the "
    "feedlot. ",
    // Death
    "The percentage of all animals that are expected to die in transport or while in the feedlot. "
    " Example, if you have 100 animals and expect one to die, that is a 1% death loss.",
    // ProcCharge
    "The charge for processing the animals when they arrive.  Processing charges may include ear "
    "tags, dehorning, sorting, and moving animals to pens. ",
    // Interest
    "The rate of interest that will be used to compute an interest charge for animal purchase and "
    "other expenses.",
    // PurchPrice
    " The price in dollars per hundred pounds that will be paid (or could be received) for the "
    "animal going into the feedlot.  If the animal has been raised on your ranch and will not be "
    "purchased then this cost will reflect an opportunity cost, the value you give up now in "
    "order to retain ownership of the animal through the feedlot. ",
    // SellPrice
    "The price in dollars per hundred pounds that the animal is expected to sell for when "
    "finished. ",
    // PregCheck
    "Amount charged to pregnancy check and abort heifer calves entering into the feedlot.",
    // Vet
    "The cost of veterinary work, vaccines, or implants required during the feeding period. ",
    // Haul
    "The estimated cost to transport the animals to the feedlot for custom feeding in dollars per "
    "head.",
    // HaulS
    "The estimated cost to transport the animals to the slaughter plant in dollars per head.",
    // Misc
    "Additional costs that are not included in other parts of the input section are entered in "
    "this miscellaneous category.  Brand inspection and fees for the beef check off program are "
    "examples of costs included under this category.",
    // noDays
    "The number of days that it will take to increase the animal weight from the beginning weight "
    "to the ending weight, given the specified average daily gain.  This number is calculated "
    "based on user inputs and cannot be changed in the program.  The calculation considers "
    "shrinkage to account for any loss of weight during transport to the feedlot.",
    // FRC
    "The ration charge for the total feeding period on a dollar per head basis.",
    // FRCD
    "The ration charge on a per head per day basis.",
    // Yardage
    "The yardage charge for the total feeing period on a dollar per head basis. ",
    // intcalc
    " Interest on the value of livestock entering the feedlot and half of the other variable "
    "expenses.  Interest expense is charged for the total feeding period.  This cost would be an "
    "opportunity cost if funds are not borrowed and owned capital is used to make the "
    "investment.",
    // TVC
    "The total of all costs except animal purchase and death loss.",
    // feedcostGain
    "The total of ration costs per hundred weight of gain.",
    // TCGain
    "The total costs per hundred weight of gain.",
    // saleval
    "The price in dollars per hundred pounds that the animal is expected to sell for when "
    "finished.",
    // purchCost
    " The per head purchase cost of the cattle entering the feedlot, or the amount the cattle "
    "could have been sold for if they had not gone into the feedlot. ",
    // deathLoss
    "The value of livestock that die and are not sold. ",
    // Gret
    "Gross returns per head less the cost purchasing the animal and death loss.",
    // GretMV
    "Gross returns per head less the cost purchasing the animal and death loss and the variable "
    "costs.",
    // BESell
    "Given the purchase price, the breakeven selling price is the price in dollars per hundred "
    "weight that the animal would have to sell for to cover the total variable costs.",
    // BEpurch
    "Given the selling price, the breakeven purcase price is the price in dollars per hundred "
    "weight that the animal would have to be purchased for to cover the total variable costs.",
};

// The compiler joins these pieces with nothing between them, so the blank at the end of a piece is
// all that parts its last word from the next; keep it when rewrapping. The advice to click on
// labels leads to the texts in kCaptionHelp. On the web page that help sits behind a button
// instead, which kPageHelp explains, so a change to this advice has to be checked against that
// text too.
constexpr std::string_view kGeneralHelp =
    "The program consists of an input section and an output section.  The input section is at the "
    "top, the output at the bottom.  Numbers maybe input either with the spinner buttons or by "
    "typing the desired number in the cell. Additional help may be found by clicking on labels.  "
    "The feedlot you are considering contracting with will be able to provide current charges.  "
    "Other production rates such as the expected average daily gain (ADG) and feed conversion "
    "rates can be estimated by feed yard operators and experienced cattle feeders.  The "
    "opportunity to sell the livestock without the additional expense of retained ownership is an "
    "option that must be considered in the analysis.  The computer program calculates the "
    "projected net return per head for either a set of steers or heifers.  To project , for "
    "example, a companion set of heifers to steers, the data, ie prices and feed conversions, etc. "
    "should be changed to reflect heifer values.  WE ARE NOT RESPONSIBLE FOR THE ACCURACY OF THIS "
    "PROGRAM OR IN THE MANNER IN WHICH IT IS USED";

// Keys, colours and the head count of 1 to 100,000 are written out as plain words, so nothing
// fails to compile when the pane changes and this text does not. The last sentence sends the
// reader to the Risk tab's own Help, which is kRiskHelp, returned by whatIfHelpText for the risk
// topic.
constexpr std::string_view kWhatIfHelp =
    "What if: F9 shows and hides this pane, taking the keyboard in and back; Esc goes back too; "
    "Ctrl+Tab moves between tabs.  Net return per head = the form's Gross Returns Minus Costs.  "
    "Sensitivity: the net return for two inputs (each with its step) around this case; blue a "
    "profit, orange a loss, solid frame this case, dashed frames the cells either side of "
    "break-even.  Break-even: the net return across one input's range; ring this case, "
    "diamonds break-even.  Targets: the highest ration charge and purchase price and lowest "
    "selling price that meet a target of the kind chosen, for the head in the pen (1 to "
    "100,000) and the equity share (your own part of the capital, %), and the pen's totals with "
    "the return on capital (and, for a target on equity, on equity) for the days on feed, a "
    "year simple and a year compounded.  "
    "Cases: click a title to sort, double-click or Enter opens a case, Export writes a CSV "
    "file, Import appends one (nothing if any value is refused).  Risk: Help on that tab "
    "explains its strategies.";

// The Risk tab's Help: what the model takes, each strategy in two sentences, what it leaves out.
constexpr std::string_view kRiskHelp =
    "Risk: the price at the sale is unknown.  Futures then are lognormal around the futures "
    "price given (the selling price when empty), at the volatility given over the days on feed; "
    "the basis (cash less futures) is normal.  Cash sells at the day's cash price.  Hedge sells "
    "futures at placement and buys them back at the sale: only the basis, the death loss and "
    "the commission still move the return.  Put buys the right to sell futures at the strike.  "
    "LRP (Livestock Risk Protection) pays when the price index ends below the coverage price; "
    "its quote is after subsidy.  An empty premium is the fair premium (the expected payoff).  "
    "The table's rows are: the mean (Average); the 5th, 25th, 50th (median), 75th and 95th "
    "percentiles (1 in 20 below to 1 in 20 above); the mean of the worst 5 %.  "
    "For the Targets tab's head count, hedge and put are whole futures contracts (Live Cattle, "
    "40,000 lb, from a 1,000 lb ending weight, else Feeder Cattle, 50,000 lb).  The chart: each "
    "strategy's chance of at most each net return; shaded is a loss.  Left out: quantity risk, "
    "contract months, margin calls, LRP endorsement limits, feed price risk.";

// The web page's Help, after the Help button's text: what the page does beyond the window.
constexpr std::string_view kPageHelp =
    "On this page the help of an input or a result is behind its round \"?\" button, not its "
    "caption.  Share gives a link that opens this case, its name and inputs; they travel in "
    "the part after '#', which no server sees.  A case opened from a link is not saved until you "
    "save it in Files.  The strip at the top keeps the net return per head and the two "
    "break-even prices in view while you type.  Files keeps cases in this browser and says "
    "whether the browser may clear them: export varelto.dat as a backup.";

// The first entry is one long paragraph made of five joined pieces; a comma is what ends an entry.
// Leaving out a comma between two entries would merge them and still compile, with the last of the
// seven left as an empty view, while an eighth entry would be refused by the compiler. The size is
// repeated in the return type of aboutLines, so both have to change together.
constexpr std::array<std::string_view, 7> kAboutLines{
    "This program modifies and updates the Varelto Custom Feeding Budget worksheet issued in "
    "the Varelto Feedlot Planning Guide.  As with all simulation or what if software, the "
    "output cannot be any better than the input.  Please research the input data carefully.  "
    "For more information about the program, or help, please contact the authors at the "
    "Varelto project:  ",
    "",
    "Varelto budget desk, 555-0100, budget@example.org",
    "",
    "Varelto help desk, 555-0101, help@example.org",
    "",
    "Varelto project office, 555-0102, office@example.org",
};

// The values are matched to the members of TitlePanelTexts by position, so their order has to
// follow that declaration; two texts swapped by mistake could still compile. The last value comes
// from a macro, so the version shown changes with its definition, while the year and the other
// texts are edited here by hand.
constexpr TitlePanelTexts kTitlePanel{
    "Custom feeding cost and return projections",
    "The Varelto authors",
    "The Varelto project",
    "Open budget tools for cattle feeders",
    "Free software for farm planning",
    "VAR-001",
    "2026",
    VARELTO_VERSION,
};

// The Risk tab's fields, in the order of RiskField.
constexpr std::array<std::string_view, kRiskFieldCount> kRiskFieldHelp{
    // volatility
    "How much the futures price may move before the sale: its volatility, the standard deviation "
    "of its yearly change in percent. Cattle futures options often imply 15 to 25; empty is 15.",
    // futures
    "Today's futures quote for the contract month in which the cattle are sold, in dollars per "
    "hundred pounds: the price a hedge sells at now, not a forecast. The model takes the futures "
    "price at sale to average this quote. Empty is the selling price.",
    // basis
    "The basis: the local cash price less the futures price at the sale, in dollars per hundred "
    "pounds, often below 0. The selling price at sale is the futures price then plus the basis. "
    "Empty is the selling price less the futures price.",
    // basisSd
    "How far the basis at sale may miss the basis typed above: its standard deviation, in dollars "
    "per hundred pounds, from past years' basis at this market and time of year. Empty is 0, a "
    "basis known for sure.",
    // commission
    "The broker's commission and fees on the futures and on the put, in dollars per hundred pounds "
    "of ending weight. Empty is 0.",
    // putStrike
    "The strike of a put option on the futures: at the sale the put pays how far the futures price "
    "is below the strike, in dollars per hundred pounds. Empty leaves the put out.",
    // putPremium
    "What the put costs, in dollars per hundred pounds of ending weight. Empty takes the fair "
    "premium, the put's expected payoff under this model, shown beside the box: a quote above it "
    "is dear, below it cheap.",
    // lrpCoverage
    "The coverage price of Livestock Risk Protection insurance: at the end of the endorsement it "
    "pays how far the price index is below the coverage price, in dollars per hundred pounds (here "
    "the futures price stands for the index). Empty leaves LRP out.",
    // lrpPremium
    "The LRP premium the producer pays, after its subsidy, in dollars per hundred pounds. Empty "
    "takes the fair premium, LRP's expected payoff under this model, shown beside the box.",
    // target
    "A net return per head, in dollars: the table gives each strategy's chance of reaching it, and "
    "the chart marks it. Empty is 0.",
};

} // namespace

// Looks the text up by the field's number, so an entry added to RiskField needs its text at the
// same place in kRiskFieldHelp. The array's size is kRiskFieldCount: one text too many does not
// compile, but one too few leaves the last field with an empty text. The views returned by this
// and the functions below point at string literals, so they stay valid for the whole run and
// callers may keep them.
std::string_view riskFieldHelpText(RiskField field) {
    // The index is not checked, so the field must be a real one, from 0 to kRiskFieldCount - 1.
    return kRiskFieldHelp[static_cast<std::size_t>(field)];
}

// The inputs fill the front of kCaptionHelp, so an input's number is its index: rationCharge is 0
// and gets the first text, interestRate is 9 and gets the tenth. Reordering InputId without moving
// the texts would show the wrong help with no compile error.
std::string_view inputHelpText(InputId id) {
    return kCaptionHelp[static_cast<std::size_t>(id)];
}

std::string_view resultHelpText(OutputId id) {
    // The results follow the inputs, so their numbers are shifted by kInputCount, which is 17:
    // daysOnFeed, number 0, reads index 17, and saleValue, number 8, reads index 25. The last
    // result, number 14, reads index 31, the end of the 32 texts. A new input moves this offset by
    // itself, but its text has to be inserted before the first result's.
    return kCaptionHelp[kInputCount + static_cast<std::size_t>(id)];
}

// Gives only what the page adds. The common part comes from generalHelpText, and the two are not
// joined here, so a caller that wants the whole Help has to fetch both.
std::string_view pageHelpText() {
    return kPageHelp;
}

std::string_view whatIfHelpText(WhatIfHelp topic) {
    // Every topic other than risk gets the pane's general text, so a topic added to WhatIfHelp
    // would show that one until it has a branch of its own.
    return topic == WhatIfHelp::risk ? kRiskHelp : kWhatIfHelp;
}

std::string_view generalHelpText() {
    return kGeneralHelp;
}

// Returns a reference to the one constant array, which lives as long as the program, so nothing is
// copied. The entries are to be shown in order, the contact entries after the paragraph that
// announces them.
const std::array<std::string_view, 7>& aboutLines() {
    return kAboutLines;
}

// Builds the sentence from the input table instead of fixed numbers, so a changed limit shows up
// in the help without an edit here. The format decides how the numbers are written, and the face
// decides only the closing words on where to turn the ranges on. The result is a new string owned
// by the caller, unlike the fixed texts around it.
std::string rangesHelpText(FormFace face, const LocaleFormat& fmt) {
    const auto top = [&fmt](InputId id) {
        // The row is taken from today's ranges whatever ranges the form uses at the moment,
        // because the sentence tells what the user would gain by switching.
        const InputDef& def = inputDef(id, RangeSet::today);
        // maxPos is a position on the input's scale, not the amount itself; valueWithUnit turns it
        // into the text a user reads.
        return valueWithUnit(def, def.maxPos, fmt);
    };
    // One input speaks for each kind: the selling price for prices, the end weight for weights,
    // the veterinary cost for charges per head. The sentence is right only while that input's
    // limit fits its whole kind, so look at these three choices when the limits in the table
    // change.
    std::string text = "Today's ranges take prices up to " + top(InputId::sellingPrice) +
                       ", weights up to " + top(InputId::endWeight) +
                       " and per-head charges up to " + top(InputId::veterinary) + ": ";
    // Uses append because + does not join a std::string and a std::string_view before C++26.
    text.append(todayRangesHow(face));
    // The phrase from todayRangesHow has no full stop, so it is added here. For the window the
    // text ends "tick Today's ranges at the top right of the window."
    return text + ".";
}

// Explains why there are two sets of ranges and names no limits, so unlike rangesHelpText it needs
// no table, format or face and can be a fixed text.
std::string_view rangesAboutText() {
    return "The default ranges are the worksheet's, kept so that messages and files stay as they "
           "were; Today's ranges widen them for today's cattle.";
}

// Hands out the shared constant by reference; a caller that wants to alter a text has to copy it
// first.
const TitlePanelTexts& titlePanelTexts() {
    return kTitlePanel;
}

} // namespace varelto
