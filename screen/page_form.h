#pragma once
// The form as the web page types into it: the boxes behave as a number field on the web does,
// over the same state as the window's form (FormState: positions, results, the Files rules).
//
//   - A box holds what the user typed, as typed: an emptied box stays empty, and what is typed
//     next is the value. A text that reads as a number in range sets the position (the window's
//     box would be rewritten to its display text; this one is not, until the focus leaves it).
//   - A text that does not read (empty, not a number, out of range) keeps the last accepted
//     position: the box has a problem (the reason, for beside the box) and the figures wait for
//     it (waitingText()). Nothing is put in a modal box while typing.
//   - When the focus leaves a box that does not read, the box goes back to the display text of
//     its last accepted value, with a note saying so; a box that reads shows its display text.
//   - Arrows and track steps are the window's: from the last accepted position, the box shows
//     the display text.
//   - A failed recalculation leaves no earlier figure as current: the results it did not reach
//     read kNotComputed, and failureLine() says why.
//
//   PageForm form(usEnglish(), today);
//   form.state().showCase("Default Screen", defaultCase().inputs);
//   form.typed(InputId::beginWeight, "");     // box "", problem "Beginning weight is empty, ..."
//   form.typed(InputId::beginWeight, "6");    // box "6", position 6, results for 6
//   form.typed(InputId::beginWeight, "6x");   // box "6x", problem, waitingText() names the box
//   form.left(InputId::beginWeight);          // box "6", note "Beginning weight went back to 6..."

#include "screen/form_state.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace varelto {

// What a result reads when the recalculation failed before it.
inline constexpr std::string_view kNotComputed = "not computed";

class PageForm {
  public:
    PageForm(const LocaleFormat& fmt, std::function<CalendarDate()> today);

    // The user's events in a box.
    void typed(InputId id, std::string_view text);
    void left(InputId id); // the focus left the box
    void arrow(InputId id, bool up);
    void track(InputId id, bool up);
    // What the user typed is dropped from every box (a case shown whole, opened or saved):
    // each shows its display text again.
    void settle();
    // Today's ranges or the default ones: what was typed dropped, the case shown again under
    // them (FormState::setRanges).
    std::optional<FormFailure> setRanges(RangeSet ranges);

    // What the events since the last call did (FormState::takeChanges()), except that the user's
    // typing, leaving a box and stepping show nothing in an error box: a failed recalculation
    // is failureLine()'s.
    FormState::Changes takeChanges();

    // The window's state beneath: the case shown, opened, saved through it (call settle()).
    FormState& state() { return state_; }
    const FormState& state() const { return state_; }

    const std::string& boxText(InputId id) const;
    // Why the box's text is not taken, for beside the box; "" when it is.
    const std::string& problem(InputId id) const { return problems_[index(id)]; }
    // What leaving the box did to its text ("Beginning weight went back to 650 ..."); "" if
    // nothing. Kept until the box is typed into or stepped again.
    const std::string& note(InputId id) const { return notes_[index(id)]; }
    // "Waiting for Beginning weight: these figures are for its last accepted value, 650 lbs.";
    // "" when every box reads.
    std::string waitingText() const;
    // The result as the page shows it: the recalculation's text, or kNotComputed past a failure.
    std::string resultText(OutputId id) const;
    bool computed(OutputId id) const { return static_cast<int>(id) < state_.resultsReached(); }
    // "Not computed: Floating point division by zero." when the last recalculation failed.
    std::string failureLine() const;

  private:
    static std::size_t index(InputId id) { return static_cast<std::size_t>(id); }
    void clearTyping(InputId id);
    const InputDef& def(InputId id) const; // under the ranges in force

    LocaleFormat fmt_;
    FormState state_;
    bool quiet_ = false;                     // a typing event since the last takeChanges()
    std::array<bool, kInputCount> typing_{}; // the box holds the user's text, not the state's
    std::array<std::string, kInputCount> typed_{};
    std::array<std::string, kInputCount> problems_{};
    std::array<std::string, kInputCount> notes_{};
};

} // namespace varelto
