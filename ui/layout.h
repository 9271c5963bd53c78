#pragma once
// Where every control of the window stands: one table in design units (pixels at 167 per
// inch, scaled to the screen once at start-up), each control's designer name written here
// once as its objectName. Code and tests name controls by meaning:
//
//   nameOf(Control::exitButton)          -> "Button4"
//   row(Control::exitBox).left           -> 282   (relative to its parent, the window)
//   inputRow(InputId::veterinary, InputPart::edit).name -> "VetEdit"
//   windowRect(row(Control::exitYesButton)) -> {346, 472, 105, 65} (in the window)

#include "model/budget.h"
#include "model/inputs.h"

#include <span>

namespace varelto {

// A font of the layout: family and character height in design pixels.
struct Font {
    const char* family = nullptr; // nullptr: the container's font
    int pixels = 0;
    bool bold = false;
    bool italic = false;
};

enum class Control {
    form,
    caseLabel,
    dateLabel,
    performanceHeading,
    purchasingHeading,
    associatedHeading,
    filesButton,
    printButton,
    helpButton,
    exitButton,
    aboutButton,
    messageArea,
    messageOkButton,
    resultsBox,
    variableCostsHeading,
    returnsHeading,
    costOfGainHeading,
    breakEvenHeading,
    titlePanel,
    titleName,
    titleSubtitle,
    titleAuthors,
    titleInstitution1,
    titleInstitution2,
    titleInstitution3,
    titleOkButton,
    titlePublicationCode,
    titleYearNotice,
    titleBuildTag,
    filesPanel,
    openSheet,
    saveSheet,
    deleteSheet,
    closeSheet,
    openList,
    saveNameEdit,
    saveButton,
    pleaseNameButton,
    deleteList,
    filesCloseButton,
    exitBox,
    exitQuestion,
    exitYesButton,
    exitNoButton,
    rangesCheckBox,
    // The input rows and result rows follow in the table, in input and result order.
    inputRows
};
constexpr int kNamedControlCount = static_cast<int>(Control::inputRows);

// value: a label that keeps its right edge (at left + width) and grows to the left.
enum class Kind {
    form,
    label,
    value,
    button,
    edit,
    spinner,
    memo,
    groupBox,
    panel,
    tabs,
    sheet,
    list,
    lineEdit,
    checkBox
};

struct ControlRow {
    Control id = Control::inputRows; // inputRows for the rows of inputs and results
    const char* name = nullptr;      // the objectName
    Kind kind = Kind::label;
    Control parent = Control::form;
    int left = 0; // relative to the parent's client area
    int top = 0;
    int width = 0; // 0 x 0: a label sized to its caption
    int height = 0;
    const char* caption = nullptr; // nullptr: set by the code (input captions, title texts)
    Font font = {};
};

// The three controls of an input row and the two of a result row.
enum class InputPart { edit, spinner, caption };
enum class ResultPart { value, caption };

// Every control: the named ones, then per input its box, spinner and caption, then per
// result its value and caption.
std::span<const ControlRow> layoutTable();
const ControlRow& row(Control control);
const ControlRow& inputRow(InputId id, InputPart part);
const ControlRow& resultRow(OutputId id, ResultPart part);
inline const char* nameOf(Control control) {
    return row(control).name;
}

// A control's rectangle in the window's client area, in design units (parents' offsets added;
// a tab sheet starts at its panel's top left).
struct DesignBox {
    int left, top, width, height;
};
DesignBox windowRect(const ControlRow& control);

// The start-up scaling: m / kScaleDenominator with m = 100 * screen height / outer window
// height. A window exactly as high as the screen shrinks to 100/105 of its design size.
constexpr int kScaleDenominator = 105;

} // namespace varelto
