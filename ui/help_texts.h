#pragma once
// Every explaining text of the window: the help text of each clickable caption, the Help
// button's text, the About text and the title panel's own lines. Plain data, no Qt.

#include <array>
#include <string_view>

namespace varelto {

struct HelpLabel {
    std::string_view labelName; // "Label1"
    std::string_view text;      // one line; blanks exact
};

// The seventeen input captions in input order, then the fifteen result captions in
// calculation order.
const std::array<HelpLabel, 32>& helpLabels();
// The help text of a caption label, or nullptr for a label that carries none.
const std::string_view* helpTextFor(std::string_view labelName);

// The Help button's text (one line).
std::string_view generalHelpText();
// The what-if pane's Help text (one line).
std::string_view whatIfHelpText();

// The About button's seven lines (lines 2, 4 and 6 empty).
const std::array<std::string_view, 7>& aboutLines();

struct TitlePanelTexts {
    std::string_view subtitle;        // Label25
    std::string_view authors;         // Label27
    std::string_view institution1;    // Label33
    std::string_view institution2;    // Label35
    std::string_view institution3;    // Label29
    std::string_view publicationCode; // Label39
    std::string_view yearNotice;      // Label37
    std::string_view buildTag;        // Label41: the program's version
};
const TitlePanelTexts& titlePanelTexts();

} // namespace varelto
