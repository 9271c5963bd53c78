#pragma once
// The form: the seventeen edit box and spinner pairs, written once, the fifteen result labels
// in the results box, and the case's name and the date above them. It draws the screen
// model's form (screen/form_state.h), which decides the chain of every change:
//
//   arrow click -> FormState::arrow -> settle(): spinners, box texts, labels drawn,
//                  recalculated(positions), the message area told, failures shown
//
// A failure that reaches one of the chain's dispatch points is shown in the error box; one
// that leaves a change the program made (calcUpdate, applyPosition, showCase) is thrown, for
// the caller's dispatch point to show.

#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"
#include "screen/form_state.h"
#include "ui/control_placer.h"
#include "ui/controls.h"

#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QGroupBox;

namespace varelto {

class InputForm {
  public:
    // Builds the form's controls on the placer's window; today gives the date shown, ranges the
    // ranges the spinners and boxes take.
    InputForm(ControlPlacer& placer, const LocaleFormat& fmt, std::function<CalendarDate()> today,
              RangeSet ranges = RangeSet::standard);
    InputForm(const InputForm&) = delete;
    InputForm& operator=(const InputForm&) = delete;

    // Set by the window: the message area, and what follows each recalculation.
    std::function<void(const QStringList& lines)> showMessage;
    std::function<void()> hideMessage;
    std::function<void(const BudgetInputs& positions)> recalculated;

    void calcUpdate();
    // The position set and its display text in the box, even when it did not move.
    void applyPosition(InputId id, int position);
    // A case shown whole: its name above the inputs, its positions (clamped to each input's
    // range) in the spinners and boxes, then one recalculation.
    void showCase(const std::string& name, const BudgetInputs& positions);
    // The window's Today's ranges switched: the spinners take the new ranges and the case is
    // shown again under them (FormState::setRanges).
    void setRanges(RangeSet ranges);

    BudgetInputs positions() const { return state_.positions(); }
    // The form's state, for a rule over it (a save); settle() draws what the rule changed.
    FormState& state() { return state_; }
    // Draws the state's changes, shows the failures its dispatch points reached and throws
    // `failure`, the one that left the change.
    void settle(const std::optional<FormFailure>& failure = std::nullopt);
    // The data-and-results report of what the labels and boxes show now.
    std::vector<std::string> reportLines() const;
    // A click on a caption shows its help text.
    void bindHelpLabels(const std::function<void(const QString& text)>& showHelp);
    // Ends the auto-repeat of a held arrow.
    void stopRepeats();
    // The boxes and spinners above the captions, the results box above them.
    void raise();

    Spinner* spinner(InputId id) const { return spinners_[static_cast<int>(id)]; }
    EditBox* edit(InputId id) const { return edits_[static_cast<int>(id)]; }
    Label* valueLabel(OutputId id) const { return values_[static_cast<int>(id)]; }
    QGroupBox* resultsBox() const { return resultsBox_; }
    int recalcCount() const { return state_.recalcCount(); }

  private:
    void buildInputRows(ControlPlacer& placer);
    void buildResults(ControlPlacer& placer);

    LocaleFormat fmt_;
    FormState state_;
    Dispatcher& dispatcher_;

    std::array<Spinner*, kInputCount> spinners_{};
    std::array<EditBox*, kInputCount> edits_{};
    std::array<Label*, kOutputCount> values_{};
    std::array<Label*, kInputCount> captions_{};
    std::array<Label*, kOutputCount> resultCaptions_{};
    Label* caseLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    QGroupBox* resultsBox_ = nullptr;
};

} // namespace varelto
