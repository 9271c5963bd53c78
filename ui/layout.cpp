/*
 * Joins three hand-written tables (named controls, input rows, result rows) into one flat table at
 * compile time and finds a control's row in it by index arithmetic alone. The order of the rows is
 * therefore the addressing scheme: named controls at their enumerator, then three rows per input,
 * then two per result. Static assertions stop the build when a row is out of order or a name
 * occurs twice. Positions are stored relative to the parent, and windowRect adds up the parents'
 * offsets to get a place in the window. The table is constant, so the references and the span
 * handed out stay valid for the whole run.
 */
#include "ui/layout.h"

#include "screen/form_layout.h"
#include "screen/form_state.h"

#include <array>
#include <string_view>

namespace varelto {

namespace {

using enum Control;

constexpr Font kHeading{"MS Sans Serif", 18};
// The two flags are bold, then italic.
constexpr Font kSideButton{"Arial", 19, true, true};
constexpr Font kArial19{"Arial", 19};

// clang-format off
// id, objectName, kind, parent, left, top, width, height (design units), caption, font
constexpr std::array<ControlRow, kNamedControlCount> kNamed{{
    {form, "Form1", Kind::form, form, 0, 0, 1021, 751, "Varelto", kArial19},
    {caseLabel, "caselabel", Kind::label, form, 110, 0, 0, 0, "case"},
    {dateLabel, "datelabel", Kind::label, form, 700, 0, 0, 0, "date"},
    {performanceHeading, "Label18", Kind::label, form, 50, 30, 0, 0, kInputGroups[0].heading, kHeading},
    {purchasingHeading, "Label19", Kind::label, form, 540, 30, 0, 0, kInputGroups[1].heading, kHeading},
    {associatedHeading, "Label20", Kind::label, form, 540, 190, 0, 0, kInputGroups[2].heading, kHeading},
    {filesButton, "Button1", Kind::button, form, 920, 446, 101, 43, "Files", kSideButton},
    {printButton, "Button2", Kind::button, form, 920, 512, 101, 41, "Print", kSideButton},
    {helpButton, "HelpButton3", Kind::button, form, 920, 570, 101, 39, "Help", kSideButton},
    {exitButton, "Button4", Kind::button, form, 920, 626, 101, 39, "Exit", kSideButton},
    {aboutButton, "Button9", Kind::button, form, 920, 680, 97, 41, "About", kSideButton},
    {messageArea, "wrongMemo", Kind::memo, form, 34, 426, 851, 291},
    {messageOkButton, "Button3", Kind::button, form, 728, 676, 91, 31, "OK"},
    {resultsBox, "GroupBox1", Kind::groupBox, form, 50, 430, 861, 321, "Cost-Return Projections", kArial19},
    {variableCostsHeading, "Label51", Kind::label, resultsBox, 10, 50, 0, 0, kResultGroups[1].heading, kArial19},
    {returnsHeading, "Label52", Kind::label, resultsBox, 430, 50, 0, 0, kResultGroups[3].heading, kArial19},
    {costOfGainHeading, "Label49", Kind::label, resultsBox, 10, 230, 0, 0, kResultGroups[2].heading, kArial19},
    {breakEvenHeading, "Label50", Kind::label, resultsBox, 430, 230, 0, 0, kResultGroups[4].heading, kArial19},
    {titlePanel, "openPanel", Kind::panel, form, 0, 0, 1021, 743},
    {titleName, "Label23", Kind::label, titlePanel, 366, 16, 0, 0, "Varelto", {"Arial", 51, true, true}},
    {titleSubtitle, "Label25", Kind::label, titlePanel, 130, 104, 0, 0, nullptr, {"Arial", 26, true}},
    {titleAuthors, "Label27", Kind::label, titlePanel, 194, 208, 0, 0, nullptr, {"Arial", 30, true}},
    {titleInstitution1, "Label33", Kind::label, titlePanel, 230, 322, 0, 0, nullptr, {"Arial", 23}},
    {titleInstitution2, "Label35", Kind::label, titlePanel, 260, 370, 0, 0, nullptr, {"Arial", 23}},
    {titleInstitution3, "Label29", Kind::label, titlePanel, 316, 418, 0, 0, nullptr, {"Arial", 23}},
    {titleOkButton, "Button5", Kind::button, titlePanel, 360, 476, 185, 91, "OK", {"Times New Roman", 51}},
    {titlePublicationCode, "Label39", Kind::label, titlePanel, 392, 584, 0, 0, nullptr},
    {titleYearNotice, "Label37", Kind::label, titlePanel, 410, 644, 0, 0, nullptr, {"Arial", 26}},
    {titleBuildTag, "Label41", Kind::label, titlePanel, 912, 0, 0, 0, nullptr},
    {filesPanel, "FilesPageControl", Kind::tabs, form, 125, 455, 696, 229, nullptr, kArial19},
    {openSheet, "TabSheet1", Kind::sheet, filesPanel, 0, 0, 0, 0, "OPEN"},
    {saveSheet, "TabSheet2", Kind::sheet, filesPanel, 0, 0, 0, 0, "SAVE"},
    {deleteSheet, "TabSheet3", Kind::sheet, filesPanel, 0, 0, 0, 0, "DELETE"},
    {closeSheet, "TabSheet4", Kind::sheet, filesPanel, 0, 0, 0, 0, "CLOSE"},
    {openList, "OpenListBox", Kind::list, openSheet, 16, 0, 649, 177},
    {saveNameEdit, "SaveEdit", Kind::lineEdit, saveSheet, 16, 16, 665, 30},
    {saveButton, "SaveButton", Kind::button, saveSheet, 14, 120, 101, 51, "OK"},
    {pleaseNameButton, "pleaseNameButton", Kind::button, saveSheet, 176, 120, 485, 57, "Please enter a name, click to retry", {"MS Sans Serif", 22, true}},
    {deleteList, "deleteListBox", Kind::list, deleteSheet, 8, 8, 665, 177},
    {filesCloseButton, "Button8", Kind::button, closeSheet, 240, 56, 201, 41, "CLICK TO CLOSE"},
    {exitBox, "ExitGroupBox", Kind::groupBox, form, 282, 368, 369, 201, "Exit?"},
    {exitQuestion, "Label31", Kind::label, exitBox, 48, 48, 0, 0, "Are you sure you want to Exit?", kArial19},
    {exitYesButton, "Button6", Kind::button, exitBox, 64, 104, 105, 65, "Yes"},
    {exitNoButton, "Button7", Kind::button, exitBox, 192, 104, 105, 65, "No"},
    {rangesCheckBox, "TodayRangesCheckBox", Kind::checkBox, form, 850, 0, 171, 26, "Today's ranges"},
}};
// clang-format on

constexpr bool inControlOrder() {
    // row() uses the enumerator as the index, so a row in the wrong place would hand out another
    // control's data. A forgotten row is caught as well: the array is then filled up with a
    // default row whose id is inputRows, which equals no index here. A new control needs its
    // enumerator and its row at the same place.
    for (int k = 0; k < kNamedControlCount; ++k)
        if (static_cast<int>(kNamed[k].id) != k) return false;
    return true;
}
static_assert(inControlOrder(), "a named control's row stands at its enumerator");

// Each input row: its top, its column (left or right) and the names of its box, spinner and
// caption. The box is 61 x 30 at the column's left, the spinner 31 x 31 at +60, the caption
// at +100 and 10 lower.
struct InputPlace {
    // Used only by rowsInIdOrder. The finished ControlRow does not carry it, so the order of the
    // rows is what ties an input to its controls.
    InputId id;
    int top;
    // Chooses the column's left edge in buildTable: 560 when true, 70 when false.
    bool right;
    const char* editName;
    const char* spinnerName;
    const char* captionName;
};
// Rows stand 40 units apart. The right column jumps from 140 to 220 to leave room for the heading
// at 190, so a row added there needs that heading moved too.
constexpr std::array<InputPlace, kInputCount> kInputPlaces{{
    {InputId::rationCharge, 60, false, "rationChargeEdit", "rationChargeScrollBar", "Label1"},
    {InputId::dailyYardage, 100, false, "dayYardEdit", "dayYardScrollBar", "Label5"},
    {InputId::beginWeight, 140, false, "BeginWtEdit", "BeginWtScrollBar", "Label12"},
    {InputId::endWeight, 180, false, "EndWtEdit", "EndWtScrollBar", "Label13"},
    {InputId::dailyGain, 220, false, "ADGEdit", "ADGScrollBar", "Label3"},
    {InputId::feedConversion, 260, false, "FeedConEdit", "FeedConScrollBar", "Label2"},
    {InputId::shrink, 300, false, "ShrinkEdit", "ShrinkScrollBar", "Label17"},
    {InputId::deathLoss, 340, false, "DeathEdit", "DeathScrollBar", "Label16"},
    {InputId::processingCharge, 380, false, "ProcChargeEdit", "ProcChargeScrollbar", "Label6"},
    {InputId::interestRate, 60, true, "InterestEdit", "InterestScrollBar", "Label11"},
    {InputId::purchasePrice, 100, true, "PurchPriceEdit", "PurchPriceScrollBar", "Label14"},
    {InputId::sellingPrice, 140, true, "SellPriceEdit", "SellPriceScrollBar", "Label15"},
    {InputId::pregCheck, 220, true, "PregCheckEdit", "PregCheckScrollBar", "Label7"},
    {InputId::veterinary, 260, true, "VetEdit", "VetScrollbar", "Label8"},
    {InputId::haulToFeedlot, 300, true, "HaulEdit", "HaulScrollBar", "Label9"},
    {InputId::haulToSlaughter, 340, true, "HaulSEdit", "HaulSScrollBar", "Label21"},
    {InputId::miscellaneous, 380, true, "MiscEdit", "MiscScrollBar", "Label10"},
}};

// Each result row in the results box: its top, its column, the names of its value and
// caption. Values are right-aligned labels ending at the column's value edge; the two totals
// are bold and their captions italic; the days' caption stands one unit lower.
struct ResultPlace {
    // Checked by rowsInIdOrder, and read by buildTable to pick out the two totals and the days'
    // row.
    OutputId id;
    int top;
    bool right;
    const char* valueName;
    const char* captionName;
};
// Rows stand 30 units apart, and both columns skip 230, where the cost of gain and break-even
// headings are. Tops are relative to the results box, not to the window.
constexpr std::array<ResultPlace, kOutputCount> kResultPlaces{{
    {OutputId::daysOnFeed, 20, true, "noDaysLabel", "Label4"},
    {OutputId::rationCost, 80, false, "FRCLabel", "Label22"},
    {OutputId::rationCostPerDay, 110, false, "FRCDLabel", "Label24"},
    {OutputId::yardage, 140, false, "YardageLabel", "Label26"},
    {OutputId::interest, 170, false, "intcalcLabel", "Label28"},
    {OutputId::totalCosts, 200, false, "TVCLabel", "Label30"},
    {OutputId::feedCostOfGain, 260, false, "feedcostGainLabel", "Label42"},
    {OutputId::totalCostOfGain, 290, false, "TCGainLabel", "Label44"},
    {OutputId::saleValue, 80, true, "salevalLabel", "Label32"},
    {OutputId::purchaseCost, 110, true, "purchCostLabel", "Label34"},
    {OutputId::deathLoss, 140, true, "deathLossLabel", "Label36"},
    {OutputId::grossReturns, 170, true, "GretLabel", "Label38"},
    {OutputId::netReturn, 200, true, "GretMVLabel", "Label40"},
    {OutputId::breakEvenSelling, 260, true, "BESellLabel", "Label46"},
    {OutputId::breakEvenPurchase, 290, true, "BEpurchLabel", "Label48"},
}};

// These two counts must equal the number of enumerators in InputPart and ResultPart, because the
// lookups add the part to the row index as an offset.
constexpr int kInputPartCount = 3;
constexpr int kResultPartCount = 2;
// With 45 named controls, 17 inputs and 15 results this is 45 + 51 + 30 = 126 rows.
constexpr int kRowCount =
    kNamedControlCount + kInputPartCount * kInputCount + kResultPartCount * kOutputCount;

// Fills the table front to back with one running index. The order of the assignments inside each
// loop must follow InputPart (edit, spinner, caption) and ResultPart (value, caption), since
// inputRow and resultRow rely on it and no assertion checks it.
constexpr std::array<ControlRow, kRowCount> buildTable() {
    std::array<ControlRow, kRowCount> t{};
    int n = 0;
    for (const ControlRow& r : kNamed)
        t[n++] = r;
    for (int i = 0; i < kInputCount; ++i) {
        const InputPlace& p = kInputPlaces[i];
        // Veterinary, in the right column at top 260, gets its box at (560, 260), its spinner at
        // (620, 260) and its caption at (660, 270).
        const int column = p.right ? 560 : 70;
        t[n++] = {inputRows, p.editName, Kind::edit, form, column, p.top, 61, 30};
        t[n++] = {inputRows, p.spinnerName, Kind::spinner, form, column + 60, p.top, 31, 31};
        // Width and height stay 0, so the label takes its size from its caption, and the caption
        // stays null for the code to set.
        t[n++] = {inputRows, p.captionName, Kind::label, form, column + 100, p.top + 10};
    }
    for (int k = 0; k < kOutputCount; ++k) {
        const ResultPlace& p = kResultPlaces[k];
        const bool total = p.id == OutputId::totalCosts || p.id == OutputId::netReturn;
        // Bold for the value only; the total's caption further down gets the same flag as its
        // italic.
        const Font valueFont = total ? Font{"MS Sans Serif", 18, true} : kArial19;
        // A value row has width 0, so its left is also its right edge: the digits end at 519 or 99
        // and the caption starts 11 units further on, at 530 or 110. A longer number grows
        // leftwards, away from its caption.
        t[n++] = {inputRows,
                  p.valueName,
                  Kind::value,
                  resultsBox,
                  p.right ? 519 : 99,
                  p.top,
                  0,
                  0,
                  kNotYetComputed.data(),
                  valueFont};
        const int captionTop = p.id == OutputId::daysOnFeed ? 21 : p.top;
        t[n++] = {inputRows,
                  p.captionName,
                  Kind::label,
                  resultsBox,
                  p.right ? 530 : 110,
                  captionTop,
                  0,
                  0,
                  nullptr,
                  {"Arial", 16, false, total}};
    }
    return t;
}
// Being constexpr, the table can be read by the assertions below and needs no set-up at start-up.
constexpr std::array<ControlRow, kRowCount> kTable = buildTable();

// Does for inputs and results what inControlOrder does for named controls. It checks the two
// source tables, because the joined rows all carry the id inputRows and could not show a swap.
constexpr bool rowsInIdOrder() {
    for (int i = 0; i < kInputCount; ++i)
        if (static_cast<int>(kInputPlaces[i].id) != i) return false;
    for (int k = 0; k < kOutputCount; ++k)
        if (static_cast<int>(kResultPlaces[k].id) != k) return false;
    return true;
}
static_assert(rowsInIdOrder(), "input and result rows stand in id order");

// Compares the texts, not the pointers, over all pairs of the joined table, so an input's box
// cannot share a name with a button either. The names become object names and the keys of the
// printed JSON, where a duplicate would hide a control.
constexpr bool namesUnique() {
    for (int a = 0; a < kRowCount; ++a)
        for (int b = a + 1; b < kRowCount; ++b)
            if (std::string_view(kTable[a].name) == kTable[b].name) return false;
    return true;
}
static_assert(namesUnique(), "every control has a name of its own");

} // namespace

std::span<const ControlRow> layoutTable() {
    return kTable;
}

// Meant for named controls only. Control::inputRows is itself a valid index, 45, and would give
// the first input's box instead of failing.
const ControlRow& row(Control control) {
    return kTable[static_cast<std::size_t>(control)];
}

// The box of veterinary, input 13, is row 45 + 3 * 13 + 0 = 84.
const ControlRow& inputRow(InputId id, InputPart part) {
    return kTable[kNamedControlCount + kInputPartCount * static_cast<int>(id) +
                  static_cast<int>(part)];
}

// Skips the named rows and all input rows first. The caption of netReturn, result 12, is row 45 +
// 51 + 2 * 12 + 1 = 121.
const ControlRow& resultRow(OutputId id, ResultPart part) {
    return kTable[kNamedControlCount + kInputPartCount * kInputCount +
                  kResultPartCount * static_cast<int>(id) + static_cast<int>(part)];
}

// Climbs from parent to parent until it reaches the form, whose own offset is not added. The open
// list at (16, 0) lies in a sheet at (0, 0) of the files panel at (125, 455), which gives (141,
// 455). Width and height are passed on unchanged, so a label sized to its caption still has 0 x 0.
// Each chain of parents must end at the form, or the loop would not stop.
DesignBox windowRect(const ControlRow& control) {
    DesignBox box{control.left, control.top, control.width, control.height};
    for (Control p = control.parent; p != Control::form; p = row(p).parent) {
        box.left += row(p).left;
        box.top += row(p).top;
    }
    return box;
}

} // namespace varelto
