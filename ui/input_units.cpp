#include "ui/input_units.h"

#include "ui/controls.h"

#include <QComboBox>

#include <algorithm>

namespace varelto {

void fillInputChoices(QComboBox* combo) {
    for (const InputDef& def : inputTable())
        combo->addItem(qs(shortCaption(def)), qs(def.id));
    // It narrows with the pane (its list still shows each name whole) rather than widen it.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
}

InputId chosenInput(const QComboBox* combo) {
    return static_cast<InputId>(std::max(0, combo->currentIndex()));
}

} // namespace varelto
