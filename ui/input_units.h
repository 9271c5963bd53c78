#pragma once
// Choosing one input in the pane (its name and unit texts are the engine's: unitOf,
// inputTitle, valueWithUnit in model/inputs.h).

#include "model/format.h"
#include "model/inputs.h"

class QComboBox;

namespace varelto {

// A choice of one input, by its short caption ("Selling price"), in the input table's order.
void fillInputChoices(QComboBox* combo);
InputId chosenInput(const QComboBox* combo);

} // namespace varelto
