// The seventeen edit box and spinner pairs, written once, the results box, and the
// recalculation.

#include "ui/input_form.h"

#include "report/report.h"
#include "ui/errors.h"
#include "screen/help_texts.h"
#include "ui/layout.h"

#include <QGroupBox>

#include <utility>

namespace varelto {

namespace {

// The heading a result stands under in the results box: the nearest one above it in its column.
const ControlRow& headingOver(const ControlRow& result) {
    const ControlRow* best = nullptr;
    for (Control heading : {Control::variableCostsHeading, Control::returnsHeading,
                            Control::costOfGainHeading, Control::breakEvenHeading}) {
        const ControlRow& h = row(heading);
        if (h.top > result.top || h.left > result.left) continue;
        if (!best || h.top > best->top || (h.top == best->top && h.left > best->left)) best = &h;
    }
    return best ? *best : row(Control::resultsBox);
}

} // namespace

InputForm::InputForm(ControlPlacer& placer, const LocaleFormat& fmt,
                     std::function<CalendarDate()> today)
    : fmt_(fmt), today_(std::move(today)) {
    caseLabel_ = placer.label(row(Control::caseLabel));
    dateLabel_ = placer.label(row(Control::dateLabel));
    for (Control heading :
         {Control::performanceHeading, Control::purchasingHeading, Control::associatedHeading})
        placer.label(row(heading));
    buildInputRows(placer);
    buildResults(placer);
}

void InputForm::buildInputRows(ControlPlacer& placer) {
    QWidget* form = placer.widget(Control::form);
    Dispatcher& dispatcher = placer.dispatcher();
    for (int i = 0; i < kInputCount; ++i) {
        const auto id = static_cast<InputId>(i);
        const InputDef& s = inputTable()[i];
        auto* box = placer.place(new EditBox(dispatcher, form), inputRow(id, InputPart::edit));
        auto* spin = placer.place(new Spinner(dispatcher, form), inputRow(id, InputPart::spinner));
        spin->setRange(s.minPos, s.maxPos);
        spin->setSingleStep(s.arrowStep);
        spin->setPageStep(s.trackStep);
        spin->setValue(s.designPos);
        box->onChange = [this, i] { editChange(i); };
        spin->onChange = [this, i] { spinnerChange(i); };
        edits_[i] = box;
        spinners_[i] = spin;
        captions_[i] = placer.label(inputRow(id, InputPart::caption), qs(s.caption));
        // A screen reader names the box by its caption and the spinner as the box's adjuster.
        const QString spoken = qs(s.caption).simplified();
        box->setAccessibleName(spoken);
        captions_[i]->setBuddy(box);
        spin->setAccessibleName(spoken + QStringLiteral(", adjust"));
        spin->scale = s.scale;
        spin->positionText = [this, &s](int position) {
            return qs(displayText(s, position, fmt_));
        };
    }
    captions_[0]->setToolTip("Feedlot ration charge is the cost of the ration ");
}

void InputForm::buildResults(ControlPlacer& placer) {
    const ControlRow& box = row(Control::resultsBox);
    resultsBox_ = placer.place(new QGroupBox(box.caption, placer.widget(box.parent)), box);
    fillBackground(resultsBox_, menuColor());
    for (Control heading : {Control::variableCostsHeading, Control::returnsHeading,
                            Control::costOfGainHeading, Control::breakEvenHeading})
        placer.label(row(heading));

    for (int k = 0; k < kOutputCount; ++k) {
        const auto id = static_cast<OutputId>(k);
        auto* value = placer.label(resultRow(id, ResultPart::value));
        fillBackground(value, id == OutputId::daysOnFeed ? menuColor() : btnFace());
        values_[k] = value;
        resultCaptions_[k] =
            placer.label(resultRow(id, ResultPart::caption), qs(outputTable()[k].caption));
        // Read as "Gross Returns Minus Costs, $16.23", with its heading as the description.
        resultCaptions_[k]->setBuddy(value);
        value->setSpokenCaption(resultCaptions_[k]->text().simplified());
        const ControlRow& captionRow = resultRow(id, ResultPart::caption);
        value->setAccessibleDescription(QString(headingOver(captionRow).caption).simplified());
    }
}

void InputForm::bindHelpLabels(const std::function<void(const QString& text)>& showHelp) {
    const auto bind = [&showHelp](Label* caption, std::string_view help) {
        caption->setCursor(Qt::WhatsThisCursor);
        const QString text = qs(help);
        caption->onClick = [showHelp, text] { showHelp(text); };
    };
    for (int i = 0; i < kInputCount; ++i)
        bind(captions_[i], inputHelpText(static_cast<InputId>(i)));
    for (int k = 0; k < kOutputCount; ++k)
        bind(resultCaptions_[k], resultHelpText(static_cast<OutputId>(k)));
}

void InputForm::stopRepeats() {
    for (Spinner* s : spinners_)
        if (s) s->stopRepeat();
}

void InputForm::raise() {
    for (Spinner* s : spinners_)
        s->raise();
    for (EditBox* e : edits_)
        e->raise();
    resultsBox_->raise();
}

void InputForm::spinnerChange(int input) {
    const InputDef& s = inputTable()[input];
    edits_[input]->assignText(qs(displayText(s, spinners_[input]->position(), fmt_)));
    calcUpdate();
}

void InputForm::editChange(int input) {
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

void InputForm::applyPosition(InputId id, int position) {
    const int i = static_cast<int>(id);
    spinners_[i]->setPosition(position);
    edits_[i]->assignText(qs(displayText(inputTable()[i], spinners_[i]->position(), fmt_)));
}

void InputForm::showCase(const std::string& name, const BudgetInputs& positions) {
    caseLabel_->setCaption(qs(name));
    const BudgetInputs shown = clampedInputs(positions);
    for (int i = 0; i < kInputCount; ++i)
        applyPosition(static_cast<InputId>(i), shown.positions[i]);
    calcUpdate();
}

BudgetInputs InputForm::positions() const {
    BudgetInputs inputs;
    for (int i = 0; i < kInputCount; ++i)
        inputs.positions[i] = spinners_[i]->position();
    return inputs;
}

void InputForm::calcUpdate() {
    ++recalcCount_;
    dateLabel_->setCaption(qs(formatDate(today_(), fmt_)));
    const BudgetInputs inputs = positions();
    const BudgetResults results = computeBudget(inputs, fmt_);
    for (int k = 0; k < results.stepsReached(); ++k)
        values_[k]->setCaption(qs(results.texts[k]));
    if (recalculated) recalculated(inputs);
    if (results.failure) {
        const std::string message(failureMessage(results.failure->kind));
        if (results.failure->kind == FailureKind::divisionByZero) throw DivisionByZeroError(message);
        throw InvalidOperationError(message);
    }
}

std::vector<std::string> InputForm::reportLines() const {
    ReportTexts texts;
    texts.caseLabel = caseLabel_->text().toStdString();
    texts.dateLabel = dateLabel_->text().toStdString();
    for (int i = 0; i < kInputCount; ++i)
        texts.inputs[i] = edits_[i]->text().toStdString();
    for (int k = 0; k < kOutputCount; ++k)
        texts.results[k] = values_[k]->text().toStdString();
    return buildReport(texts);
}

} // namespace varelto
