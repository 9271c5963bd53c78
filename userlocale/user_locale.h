#pragma once
// The user's locale settings, read once at start from the environment (LC_ALL, LC_MONETARY,
// LC_NUMERIC, LC_TIME, LANG) and turned into a LocaleFormat. The process's own C locale is
// neither read nor changed.

#include "model/format.h"

namespace varelto {

LocaleFormat userLocaleFormat();

// Today's date in the local time zone.
CalendarDate todayLocalDate();

} // namespace varelto
