#pragma once
// An input's name and unit as the pane writes them, from the input's caption
// ("Selling price, $ per CWT"):
//   unitOf                  -> "$ per CWT"
//   inputTitle              -> "Selling price ($ per CWT)"
//   valueWithUnit(7400)     -> "$74.00 per CWT", compact (two lines) "$74.00\nper CWT";
//                              "750 lbs"; "3.5 %"

#include "model/format.h"
#include "model/inputs.h"

#include <QString>

#include <cstdint>

class QComboBox;

namespace varelto {

QString unitOf(const InputDef& def);
QString inputTitle(const InputDef& def);
QString valueWithUnit(const InputDef& def, std::int32_t position, const LocaleFormat& fmt,
                      bool compact = false);

// A choice of one input, by its short caption ("Selling price"), in the input table's order.
void fillInputChoices(QComboBox* combo);
InputId chosenInput(const QComboBox* combo);

} // namespace varelto
