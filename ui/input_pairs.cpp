// The seventeen edit box and spinner pairs, written once, and the recalculation.

#include "ui/errors.h"
#include "ui/main_window.h"
#include "ui/whatif_pane.h"

#include <QTabWidget>

namespace varelto {

// A spinner move is already a valid position, so its text goes straight into the box without
// checkTyped.
void MainWindow::spinnerChange(int input) {
    const InputDef& s = inputTable()[input];
    edits_[input]->assignText(qs(displayText(s, spinners_[input]->position(), fmt_)));
    calcUpdate();
}

// Typed text moves the spinner only when it is accepted. A number out of range leaves the spinner
// where it was, and calcUpdate then runs on that old position. Text that is not a number, or that
// overflows, throws before any recalculation.
void MainWindow::editChange(int input) {
    const InputDef& s = inputTable()[input];
    EditBox* box = edits_[input];
    if (box->text().isEmpty()) box->assignText(qs(emptyText(s, fmt_)));
    // Read afresh: the inner run above may have rewritten the box.
    const TypedCheck check = checkTyped(s, box->text().toStdString(), fmt_);
    switch (check.outcome) {
    case TypedCheck::Outcome::notANumber:
        throw NotANumberError(check.error);
    case TypedCheck::Outcome::overflow:
        throw OverflowError(check.error);
    case TypedCheck::Outcome::outOfRange: {
        QStringList lines;
        for (std::string_view line : rejectionLines(s))
            lines << qs(line);
        showMessage(lines);
        break;
    }
    case TypedCheck::Outcome::accepted:
        hideMessage();
        spinners_[input]->setPosition(check.position);
        break;
    }
    calcUpdate();
}

void MainWindow::applyPosition(InputId id, int position) {
    const int i = static_cast<int>(id);
    spinners_[i]->setPosition(position);
    // The text is made from the position read back from the spinner, not from the argument, so box
    // and spinner agree.
    edits_[i]->assignText(qs(displayText(inputTable()[i], spinners_[i]->position(), fmt_)));
}

void MainWindow::calcUpdate() {
    ++recalcCount_;
    filesPanel_->setVisible(false);
    dateLabel_->setCaption(qs(formatDate(services_.today(), fmt_)));
    BudgetInputs inputs;
    for (int i = 0; i < kInputCount; ++i)
        inputs.positions[i] = spinners_[i]->position();
    const BudgetResults results = computeBudget(inputs, fmt_);
    // After a failure the labels of the steps not reached keep their earlier captions.
    for (int k = 0; k < results.stepsReached(); ++k)
        values_[k]->setCaption(qs(results.texts[k]));
    whatIf_->setCase(inputs);
    // Thrown last, when the labels and the what-if pane already have this run's values.
    if (results.failure) {
        const std::string message(failureMessage(results.failure->kind));
        if (results.failure->kind == FailureKind::divisionByZero)
            throw DivisionByZeroError(message);
        throw InvalidOperationError(message);
    }
}

} // namespace varelto
