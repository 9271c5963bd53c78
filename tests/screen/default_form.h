#pragma once
// The form as a face starts it: the default case shown in US English on a fixed day, its
// changes already taken.

#include "screen/form_state.h"

#include <gtest/gtest.h>

namespace varelto {

inline FormState defaultForm() {
    FormState form(usEnglish(), [] { return CalendarDate{2024, 3, 5}; });
    const NamedCase start = defaultCase();
    EXPECT_FALSE(form.showCase(start.name, start.inputs));
    form.takeChanges();
    return form;
}

} // namespace varelto
