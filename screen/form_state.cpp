/*
 * Runs the chain from a user's event or a program's change to new box texts, messages and results.
 * Writing a box's text counts as a change of that box, so boxChange, setPosition and assignText
 * call one another; assignText and setPosition return early when nothing differs, which lets the
 * recursion end. A failure travels back as a return value until atDispatchPoint stores it in
 * changes_, which a face collects with takeChanges.
 */
#include "screen/form_state.h"

#include "model/messages.h"

#include <utility>

namespace varelto {

// The phrase has no capital and no full stop, because it is set at the end of longer sentences
// such as the one in rangesHelpText.
std::string_view todayRangesHow(FormFace face) {
    return face == FormFace::window ? "tick Today's ranges at the top right of the window"
                                    : "tick Today's ranges next to the About button";
}

const InputDef& FormState::def(int input) const {
    // The row is chosen by ranges_ at each call, so steps, limits and texts follow a switch of
    // ranges at once.
    return inputTable(ranges_)[static_cast<std::size_t>(input)];
}

FormState::FormState(const LocaleFormat& fmt, std::function<CalendarDate()> today, FormFace face,
                     RangeSet ranges)
    : fmt_(fmt), today_(std::move(today)), face_(face), ranges_(ranges) {
    // Positions are stored directly, not through setPosition: nothing is recalculated, today_ is
    // not called, and the boxes stay empty until a case is shown or a box is written.
    for (int i = 0; i < kInputCount; ++i)
        positions_.positions[static_cast<std::size_t>(i)] = def(i).designPos;
    results_.fill(std::string(kNotYetComputed));
}

void FormState::atDispatchPoint(std::optional<FormFailure> failure) {
    if (failure) changes_.shown.push_back(std::move(*failure));
}

void FormState::typed(InputId id, std::string_view text) {
    const int i = static_cast<int>(id);
    if (boxes_[i] == text) return; // the box reports changes only
    boxes_[i] = text;
    atDispatchPoint(boxChange(i));
}

void FormState::arrow(InputId id, bool up) {
    const int step = def(static_cast<int>(id)).arrowStep;
    // At the end of the range the step is clamped back to the present position, so setPosition
    // returns early and nothing is recalculated.
    requestPosition(id, positions_[id] + (up ? step : -step));
}

void FormState::track(InputId id, bool up) {
    const int step = def(static_cast<int>(id)).trackStep;
    requestPosition(id, positions_[id] + (up ? step : -step));
}

void FormState::requestPosition(InputId id, int position) {
    atDispatchPoint(setPosition(static_cast<int>(id), position));
}

std::optional<FormFailure> FormState::applyPosition(InputId id, int position) {
    const int i = static_cast<int>(id);
    if (auto failure = setPosition(i, position)) return failure;
    // Needed when the position did not move but the box holds other text, such as a refused
    // number. A failure in the box change this starts goes to changes_.shown and is not returned.
    assignText(i, displayText(def(i), positions_[id], fmt_));
    return std::nullopt;
}

std::optional<FormFailure> FormState::setRanges(RangeSet ranges) {
    ranges_ = ranges;
    // A copy, since showCase takes a reference and changes positions_ on the way; its range notice
    // has to compare the positions as they were before clamping.
    const BudgetInputs held = positions_;
    return showCase(caseName_, held);
}

std::optional<FormFailure> FormState::showCase(std::string name, const BudgetInputs& positions) {
    caseName_ = std::move(name);
    const BudgetInputs shown = clampedInputs(positions, ranges_);
    for (int i = 0; i < kInputCount; ++i)
        if (auto failure = applyPosition(static_cast<InputId>(i), shown.positions[i]))
            return failure;
    // This comes after the loop because an accepted box change clears messageLines_ and hides the
    // message, which would wipe out a notice written earlier.
    if (ranges_ == RangeSet::standard) {
        std::vector<std::string> notice =
            broughtIntoRangeLines(positions, fmt_, todayRangesHow(face_));
        if (!notice.empty()) {
            messageLines_ = std::move(notice);
            changes_.message = Changes::Message::shown;
        }
    }
    // Runs even when no position moved, so the date is fresh and a failing budget is returned to
    // the caller.
    return calc();
}

std::optional<FormFailure> FormState::recalculate() {
    return calc();
}

FormState::Changes FormState::takeChanges() {
    // Hands the changes over and leaves an empty set behind, so a face draws each change once.
    return std::exchange(changes_, Changes{});
}

std::optional<FormFailure> FormState::boxChange(int i) {
    const InputDef& d = def(i);
    // Filling the box runs a complete inner box change, with its own recalculation and its own
    // report of a failure; this outer run then goes on with the new text.
    if (boxes_[i].empty()) assignText(i, emptyText(d, fmt_));
    // Read afresh: the inner run above may have rewritten the box.
    const TypedCheck check = checkTyped(d, boxes_[i], fmt_);
    switch (check.outcome) {
    // Here and on overflow the chain ends before calc: position, results and message area stay as
    // they were, and the box keeps the typed text.
    case TypedCheck::Outcome::notANumber:
        return FormFailure{FormFailure::Kind::notANumber, check.error};
    case TypedCheck::Outcome::overflow:
        return FormFailure{FormFailure::Kind::overflow, check.error};
    // The old position is kept, and the budget is still recalculated from it below.
    case TypedCheck::Outcome::outOfRange: {
        const auto lines = rejectionLines(d);
        messageLines_.assign(lines.begin(), lines.end());
        if (ranges_ == RangeSet::standard &&
            todayRangesAccept(static_cast<InputId>(i), boxes_[i], fmt_))
            messageLines_.push_back(todayRangesAcceptLine(todayRangesHow(face_)));
        changes_.message = Changes::Message::shown;
        break;
    }
    case TypedCheck::Outcome::accepted:
        messageLines_.clear();
        changes_.message = Changes::Message::hidden;
        // A move recalculates inside setPosition and again at the end: typing "4" over "3", when
        // "4" is also the display text, makes two recalculations.
        if (auto failure = setPosition(i, check.position)) return failure;
        break;
    }
    return calc();
}

std::optional<FormFailure> FormState::setPosition(int i, std::int32_t position) {
    position = clampPosition(def(i), position);
    if (position == positions_.positions[static_cast<std::size_t>(i)]) return std::nullopt;
    // Stored before the box is written, so the inner box change finds the position already reached
    // and goes no deeper. For an arrow step from "3" to "3.1" the inner change recalculates once
    // and this method once more, two in all.
    positions_.positions[static_cast<std::size_t>(i)] = position;
    assignText(i, displayText(def(i), position, fmt_));
    return calc();
}

void FormState::assignText(int i, std::string text) {
    if (text == boxes_[i]) return;
    // The text has to be in place first, because boxChange reads the box and not an argument.
    boxes_[i] = std::move(text);
    changes_.boxesWritten.set(static_cast<std::size_t>(i));
    atDispatchPoint(boxChange(i));
}

std::optional<FormFailure> FormState::calc() {
    ++recalcCount_;
    ++changes_.recalculations;
    date_ = formatDate(today_(), fmt_);
    BudgetResults results = computeBudget(positions_, fmt_);
    reached_ = results.stepsReached();
    // Only the results reached are overwritten. If the budget stops after 4 of them, indexes 0 to
    // 3 are new and the rest keep their earlier texts; the date and both counters have moved on
    // all the same.
    for (int k = 0; k < reached_; ++k)
        results_[k] = std::move(results.texts[k]);
    lastFailure_.reset();
    if (!results.failure) return std::nullopt;
    lastFailure_ = FormFailure{results.failure->kind == FailureKind::divisionByZero
                                   ? FormFailure::Kind::divisionByZero
                                   : FormFailure::Kind::invalidOperation,
                               std::string(failureMessage(results.failure->kind))};
    return lastFailure_;
}

std::string failureText(const FormFailure& failure) {
    return withFullStop(failure.message);
}

} // namespace varelto
