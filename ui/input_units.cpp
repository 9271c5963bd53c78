#include "ui/input_units.h"

#include "ui/controls.h"

#include <QComboBox>

#include <algorithm>

namespace varelto {

QString unitOf(const InputDef& def) {
    const QString caption = qs(def.caption).simplified();
    return caption.mid(caption.lastIndexOf(',') + 1).trimmed();
}

QString inputTitle(const InputDef& def) {
    return qs(shortCaption(def)) + QStringLiteral(" (") + unitOf(def) + ')';
}

QString valueWithUnit(const InputDef& def, std::int32_t position, const LocaleFormat& fmt,
                      bool compact) {
    const QString unit = unitOf(def);
    if (unit.startsWith('$')) {
        const QString money = qs(formatMoney(shownValue(def, position), fmt, Padding::none));
        const QString per = unit.mid(1).trimmed(); // "per CWT", "per head per day"
        return per.isEmpty() ? money : money + (compact ? '\n' : ' ') + per;
    }
    return qs(displayText(def, position, fmt)) + (compact ? '\n' : ' ') + unit;
}

void fillInputChoices(QComboBox* combo) {
    for (const InputDef& def : inputTable())
        combo->addItem(qs(shortCaption(def)), qs(def.id));
}

InputId chosenInput(const QComboBox* combo) {
    return static_cast<InputId>(std::max(0, combo->currentIndex()));
}

} // namespace varelto
