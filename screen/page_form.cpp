/*
 * Lays the user's raw text over one FormState. Arrays indexed by InputId hold each box's text, the
 * reason it is refused and a note, while positions and results stay in the state. A typed text is
 * checked first and only an accepted position goes down, so a refused one leaves the figures as
 * they were. Reading back, a box gives the raw text while its typing flag is set and the state's
 * text otherwise.
 */
#include "screen/page_form.h"

#include <utility>

namespace varelto {

namespace {

// The reason a text is not taken, ending with the range the box takes: the window's Retry
// wording on one line; under the default ranges, a value today's ranges take says so.
std::string problemOf(const InputDef& d, std::string_view text, const TypedCheck& check,
                      RangeSet ranges, const LocaleFormat& fmt) {
    const std::string range(d.rangeLine);
    // typed() runs no check on an empty text, so `check` holds only defaults here and this must
    // return before its outcome is read.
    if (text.empty()) return shortCaption(d) + " is empty, " + range;
    if (check.outcome == TypedCheck::Outcome::outOfRange) {
        std::string problem = std::string(d.invalidLine) + ", " + range;
        const InputId id = inputIdOf(d);
        if (ranges == RangeSet::standard && todayRangesAccept(id, text, fmt))
            problem += ". " + todayRangesAcceptLine(todayRangesHow(FormFace::page));
        return problem;
    }
    return check.error + ", " + range;
}

} // namespace

PageForm::PageForm(const LocaleFormat& fmt, std::function<CalendarDate()> today)
    : fmt_(fmt), state_(fmt, std::move(today), FormFace::page) {}

const InputDef& PageForm::def(InputId id) const {
    return inputDef(id, state_.ranges());
}

std::optional<FormFailure> PageForm::setRanges(RangeSet ranges) {
    // First, so that no text or problem judged under the old ranges outlives the switch.
    settle();
    return state_.setRanges(ranges);
}

void PageForm::typed(InputId id, std::string_view text) {
    quiet_ = true;
    const std::size_t i = index(id);
    typing_[i] = true;
    typed_[i] = text;
    notes_[i].clear();
    const TypedCheck check = text.empty() ? TypedCheck{} : checkTyped(def(id), text, fmt_);
    if (text.empty() || check.outcome != TypedCheck::Outcome::accepted) {
        problems_[i] = problemOf(def(id), text, check, state_.ranges(), fmt_);
        return;
    }
    // typing_ stays set, so a box typed as "6.0" keeps reading "6.0", whatever the state's display
    // text is, until clearTyping() runs.
    problems_[i].clear();
    // A failure shows beside the results (failureLine()), not in a box.
    (void)state_.applyPosition(id, check.position);
}

void PageForm::left(InputId id) {
    quiet_ = true;
    const std::size_t i = index(id);
    if (!typing_[i]) return;
    if (!problems_[i].empty())
        notes_[i] = shortCaption(def(id)) + " went back to " + state_.boxText(id) +
                    ", the last value it took: " + problems_[i];
    // Last, because the note above copies problems_[i], which this empties.
    clearTyping(id);
}

void PageForm::arrow(InputId id, bool up) {
    quiet_ = true;
    clearTyping(id);
    notes_[index(id)].clear();
    state_.arrow(id, up);
}

void PageForm::track(InputId id, bool up) {
    quiet_ = true;
    clearTyping(id);
    notes_[index(id)].clear();
    state_.track(id, up);
}

FormState::Changes PageForm::takeChanges() {
    FormState::Changes changes = state_.takeChanges();
    // The exchange lowers the flag, so an event silences one take only; setRanges() does not raise
    // it, and what that call has to show is kept.
    if (std::exchange(quiet_, false)) changes.shown.clear();
    return changes;
}

void PageForm::settle() {
    for (int i = 0; i < kInputCount; ++i) {
        clearTyping(static_cast<InputId>(i));
        notes_[static_cast<std::size_t>(i)].clear();
    }
}

// Leaves notes_ alone: left() writes its note just before calling this, while arrow(), track() and
// settle() clear the note themselves.
void PageForm::clearTyping(InputId id) {
    const std::size_t i = index(id);
    typing_[i] = false;
    typed_[i].clear();
    problems_[i].clear();
}

const std::string& PageForm::boxText(InputId id) const {
    const std::size_t i = index(id);
    return typing_[i] ? typed_[i] : state_.boxText(id);
}

std::string PageForm::waitingText() const {
    std::vector<InputId> waiting;
    // A non-empty problem marks a refused box; problemOf() never returns an empty text, so none is
    // missed.
    for (int i = 0; i < kInputCount; ++i)
        if (!problems_[static_cast<std::size_t>(i)].empty())
            waiting.push_back(static_cast<InputId>(i));
    if (waiting.empty()) return {};
    if (waiting.size() == 1) {
        const InputDef& d = def(waiting.front());
        return "Waiting for " + shortCaption(d) +
               ": these figures are for its last accepted value, " +
               valueWithUnit(d, state_.position(waiting.front()), fmt_) + ".";
    }
    std::string names;
    for (std::size_t k = 0; k < waiting.size(); ++k) {
        // The joint goes before each name but the first: two names read "A and B", three "A, B and
        // C".
        if (k > 0) names += k + 1 == waiting.size() ? " and " : ", ";
        names += shortCaption(def(waiting[k]));
    }
    return "Waiting for " + names + ": these figures are for their last accepted values.";
}

std::string PageForm::resultText(OutputId id) const {
    if (!computed(id)) return std::string(kNotComputed);
    return state_.resultText(id);
}

std::string PageForm::failureLine() const {
    const std::optional<FormFailure>& failure = state_.lastFailure();
    if (!failure) return {};
    return "Not computed: " + failureText(*failure);
}

} // namespace varelto
