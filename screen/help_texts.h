#pragma once
// Every explaining text of the window: the help text of each clickable caption, the Help
// button's text, the About text and the title panel's own lines. Plain data, no Qt.

#include "model/budget.h"
#include "model/inputs.h"
#include "screen/form_state.h"
#include "screen/whatif_risk.h"

#include <array>
#include <string>
#include <string_view>

namespace varelto {

// The help text of an input's caption and of a result's caption: one line, blanks exact.
std::string_view inputHelpText(InputId id);
std::string_view resultHelpText(OutputId id);

// The help text of a Risk tab field's caption: what it is and what an empty box stands for.
std::string_view riskFieldHelpText(RiskField field);

// The Help button's text (one line).
std::string_view generalHelpText();
// The web page's Help text after the Help button's (one line): Share, a link opened, the summary
// strip, how long the browser keeps cases.
std::string_view pageHelpText();
// The what-if pane's Help text (one line): the pane and its tabs, or on the Risk tab its
// strategies.
enum class WhatIfHelp { pane, risk };
std::string_view whatIfHelpText(WhatIfHelp topic = WhatIfHelp::pane);

// The About button's seven lines (lines 2, 4 and 6 empty).
const std::array<std::string_view, 7>& aboutLines();

// What Today's ranges do and how the face turns them on (one line), shown after the Help
// button's text; and why the default ranges are kept (one line), shown after the About lines.
std::string rangesHelpText(FormFace face, const LocaleFormat& fmt);
std::string_view rangesAboutText();

struct TitlePanelTexts {
    std::string_view subtitle;
    std::string_view authors;
    std::string_view institution1;
    std::string_view institution2;
    std::string_view institution3;
    std::string_view publicationCode;
    std::string_view yearNotice;
    std::string_view buildTag; // the program's version
};
const TitlePanelTexts& titlePanelTexts();

} // namespace varelto
