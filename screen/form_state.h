#pragma once
// The form as every face shows it: seventeen boxes, each over one position, fifteen result
// texts, the case's name and the date. A face passes the user's event in and draws what comes
// out; the chain an event runs is decided here once:
//
//   typed text -> box change: empty -> the emptied box's text (assigned, a box change of its own)
//                             not a number, overflow -> failure
//                             out of range -> the rejection lines ("Retry", ...)
//                             accepted -> message hidden, position set
//                          -> recalculation
//   position set (arrow, track, request) -> when it moved: its display text assigned to the
//                          box (when it differs, a box change of its own) -> recalculation
//
// A failing recalculation ends the chain up to the nearest dispatch point: the box change a
// text assignment started, or the user's event. What reaches a dispatch point is shown (in
// order, in errors()); what leaves a change the program made (applyPosition, showCase,
// recalculate) is returned for the caller to show.
//
//   FormState form(usEnglish(), today);
//   form.showCase("Default Screen", defaultCase().inputs);   // boxText(dailyGain) "3"
//   form.arrow(InputId::dailyGain, true);                     // "3.1", 2 recalculations
//   form.typed(InputId::veterinary, "50");                    // message: "Retry", "", ...

#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"

#include <array>
#include <bitset>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

// What a result shows before its first recalculation.
inline constexpr std::string_view kNotYetComputed = "_________";

struct FormFailure {
    enum class Kind { notANumber, overflow, divisionByZero, invalidOperation };
    Kind kind = Kind::divisionByZero;
    std::string message; // without a full stop: "Floating point division by zero"
    bool operator==(const FormFailure&) const = default;
};

// The face a form is drawn on: it says how that face turns today's ranges on.
enum class FormFace { window, page };
// "tick Today's ranges at the top right of the window", "tick Today's ranges next to the About
// button".
std::string_view todayRangesHow(FormFace face);

class FormState {
  public:
    // today gives the date shown by each recalculation; ranges are the ranges the boxes take
    // (RangeSet), face the words that say how to turn today's ranges on. Under the default
    // ranges a value refused that today's ranges accept gets one more line saying so
    // (todayRangesAcceptLine), and a case shown with positions beyond them is brought into
    // range with the message broughtIntoRangeLines.
    FormState(const LocaleFormat& fmt, std::function<CalendarDate()> today,
              FormFace face = FormFace::window, RangeSet ranges = RangeSet::standard);

    // The user's switch: the case on screen shown again under the new ranges (as showCase).
    std::optional<FormFailure> setRanges(RangeSet ranges);
    RangeSet ranges() const { return ranges_; }

    // What the events since the last takeChanges() did, for a face to draw.
    struct Changes {
        std::vector<FormFailure> shown; // the error box, in order
        // The message area: untouched, shown with messageLines(), or hidden.
        enum class Message { untouched, shown, hidden } message = Message::untouched;
        std::bitset<kInputCount> boxesWritten; // texts the program wrote into boxes
        int recalculations = 0;
    };

    // The user's events, each a dispatch point of its own.
    void typed(InputId id, std::string_view text);
    void arrow(InputId id, bool up);                // one arrow step
    void track(InputId id, bool up);                // one track (page) step
    void requestPosition(InputId id, int position); // clamped to the range

    // Changes the program makes; the failure that ends one is returned, not shown.
    // The position set, then the box shows its display text even when it did not move.
    std::optional<FormFailure> applyPosition(InputId id, int position);
    // A case shown whole: its name, its positions brought into range, one recalculation; the
    // message tells which inputs today's ranges would have kept.
    std::optional<FormFailure> showCase(std::string name, const BudgetInputs& positions);
    std::optional<FormFailure> recalculate();

    Changes takeChanges();

    const BudgetInputs& positions() const { return positions_; }
    int position(InputId id) const { return positions_[id]; }
    const std::string& boxText(InputId id) const { return boxes_[static_cast<int>(id)]; }
    const std::string& resultText(OutputId id) const { return results_[static_cast<int>(id)]; }
    const std::array<std::string, kOutputCount>& resultTexts() const { return results_; }
    const std::array<std::string, kInputCount>& boxTexts() const { return boxes_; }
    const std::vector<std::string>& messageLines() const { return messageLines_; }
    const std::string& caseName() const { return caseName_; }
    const std::string& dateText() const { return date_; } // "" before the first recalculation
    int recalcCount() const { return recalcCount_; }
    // The results the last recalculation reached (all fifteen when it did not fail): a result
    // from here on still holds an earlier recalculation's text. And the failure that stopped it.
    int resultsReached() const { return reached_; }
    const std::optional<FormFailure>& lastFailure() const { return lastFailure_; }

  private:
    const InputDef& def(int input) const;
    std::optional<FormFailure> boxChange(int input);
    std::optional<FormFailure> setPosition(int input, std::int32_t position);
    void assignText(int input, std::string text);
    std::optional<FormFailure> calc();
    void atDispatchPoint(std::optional<FormFailure> failure);

    LocaleFormat fmt_;
    std::function<CalendarDate()> today_;
    FormFace face_;
    RangeSet ranges_;
    BudgetInputs positions_;
    std::array<std::string, kInputCount> boxes_{};
    std::array<std::string, kOutputCount> results_{};
    std::vector<std::string> messageLines_;
    std::string caseName_;
    std::string date_;
    int recalcCount_ = 0;
    int reached_ = kOutputCount;
    std::optional<FormFailure> lastFailure_;
    Changes changes_;
};

// The failure as the error box says it: "Floating point division by zero."
std::string failureText(const FormFailure& failure);

} // namespace varelto
