// The seventeen edit box and spinner pairs, written once, the results box, and the
// recalculation.

#include "ui/input_form.h"

#include "report/report.h"
#include "screen/help_texts.h"
#include "ui/errors.h"
#include "ui/layout.h"

#include <QGroupBox>
#include <QSignalBlocker>

#include <utility>

namespace varelto {

namespace {

// The heading a result stands under in the results box: the nearest one above it in its column.
const ControlRow& headingOver(const ControlRow& result) {
    // Headings below the result or to its right are passed over. Of the rest the lowest wins, and
    // at equal height the rightmost. With headings at top 10, left 0 and top 10, left 200, a
    // result at top 40, left 210 gets the second and one at left 100 the first.
    const ControlRow* best = nullptr;
    for (Control heading : {Control::variableCostsHeading, Control::returnsHeading,
                            Control::costOfGainHeading, Control::breakEvenHeading}) {
        const ControlRow& h = row(heading);
        if (h.top > result.top || h.left > result.left) continue;
        if (!best || h.top > best->top || (h.top == best->top && h.left > best->left)) best = &h;
    }
    // With no heading above and to the left, the results box itself serves, so the caller always
    // gets a row with a caption.
    return best ? *best : row(Control::resultsBox);
}

// A failure as the exception the dispatch point shows.
[[noreturn]] void throwFailure(const FormFailure& failure) {
    switch (failure.kind) {
    case FormFailure::Kind::notANumber:
        throw NotANumberError(failure.message);
    case FormFailure::Kind::overflow:
        throw OverflowError(failure.message);
    case FormFailure::Kind::divisionByZero:
        throw DivisionByZeroError(failure.message);
    case FormFailure::Kind::invalidOperation:
        break;
    }
    // Outside the switch, so that a kind matching no case also throws: a [[noreturn]] function
    // must not reach its end.
    throw InvalidOperationError(failure.message);
}

} // namespace

InputForm::InputForm(ControlPlacer& placer, const LocaleFormat& fmt,
                     std::function<CalendarDate()> today, RangeSet ranges)
    : fmt_(fmt), state_(fmt, std::move(today), FormFace::window, ranges),
      dispatcher_(placer.dispatcher()) {
    caseLabel_ = placer.label(row(Control::caseLabel));
    dateLabel_ = placer.label(row(Control::dateLabel));
    for (Control heading :
         {Control::performanceHeading, Control::purchasingHeading, Control::associatedHeading})
        placer.label(row(heading));
    // The rows take their spinner limits from state_.ranges(), so the state has to hold the ranges
    // before this call.
    buildInputRows(placer);
    buildResults(placer);
}

void InputForm::buildInputRows(ControlPlacer& placer) {
    QWidget* form = placer.widget(Control::form);
    Dispatcher& dispatcher = placer.dispatcher();
    for (int i = 0; i < kInputCount; ++i) {
        // The enum value doubles as the index into the table and the widget arrays, so the ids
        // must run from 0 in table order.
        const auto id = static_cast<InputId>(i);
        const InputDef& s = inputTable(state_.ranges())[i];
        auto* box = placer.place(new EditBox(dispatcher, form), inputRow(id, InputPart::edit));
        auto* spin = placer.place(new Spinner(dispatcher, form), inputRow(id, InputPart::spinner));
        spin->setRange(s.minPos, s.maxPos);
        spin->setSingleStep(s.arrowStep);
        spin->setPageStep(s.trackStep);
        spin->setValue(s.designPos);
        // The state takes the new text first and settle() then brings the widgets into line, so
        // the handler changes no other widget itself. It holds this, so the form must outlive any
        // call from the box.
        box->onChange = [this, id, box] {
            state_.typed(id, box->text().toStdString());
            settle();
        };
        // The spinner only asks for a position. The state settles what it becomes, and settle()
        // moves the spinner if it shows something else.
        spin->onRequest = [this, id](int position) {
            state_.requestPosition(id, position);
            settle();
        };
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
        // Each caption keeps its own copy of showHelp, because a click comes long after the
        // caller's function object may be gone.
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

// Each raise puts a widget on top of its siblings, so the order of the loops is the stacking
// order: spinners lowest, edit boxes over them, the results box last.
void InputForm::raise() {
    for (Spinner* s : spinners_)
        s->raise();
    for (EditBox* e : edits_)
        e->raise();
    resultsBox_->raise();
}

void InputForm::applyPosition(InputId id, int position) {
    // The state changes before settle() is entered, and the failure it returns is thrown only once
    // the widgets show the new state.
    settle(state_.applyPosition(id, position));
}

void InputForm::showCase(const std::string& name, const BudgetInputs& positions) {
    // Set before settle(), which may throw, so the case's name is shown even when its figures
    // fail.
    caseLabel_->setCaption(qs(name));
    settle(state_.showCase(name, positions));
}

void InputForm::setRanges(RangeSet ranges) {
    // The failure is kept rather than thrown here: the spinners need their new limits before
    // settle() shows positions that belong to the new ranges.
    const std::optional<FormFailure> failure = state_.setRanges(ranges);
    for (int i = 0; i < kInputCount; ++i) {
        const InputDef& def = inputTable(ranges)[static_cast<std::size_t>(i)];
        // Narrowing a range can move a spinner's value. Its signals are held so that nobody hears
        // of such a move while the other spinners still have their old limits.
        const QSignalBlocker hold(spinners_[i]);
        spinners_[i]->setRange(def.minPos, def.maxPos);
    }
    settle(failure);
}

void InputForm::calcUpdate() {
    settle(state_.recalculate());
}

// Carries the state's changes to the widgets, then reports failures. The order matters: the last
// step may leave by an exception, so everything the user should see must be in place before it.
void InputForm::settle(const std::optional<FormFailure>& failure) {
    const FormState::Changes changes = state_.takeChanges();
    for (int i = 0; i < kInputCount; ++i) {
        const auto id = static_cast<InputId>(i);
        if (spinners_[i]->position() != state_.position(id))
            spinners_[i]->showPosition(state_.position(id));
        // Only boxes the state has written are replaced, so a text being typed stays as it is
        // while its spinner follows.
        if (changes.boxesWritten.test(static_cast<std::size_t>(i)))
            edits_[i]->showText(qs(state_.boxText(id)));
    }
    // Several recalculations in one change still give one refresh and one call of recalculated,
    // with the final positions. With none, the date and results stay as they stand.
    if (changes.recalculations > 0) {
        dateLabel_->setCaption(qs(state_.dateText()));
        for (int k = 0; k < kOutputCount; ++k)
            values_[k]->setCaption(qs(state_.resultText(static_cast<OutputId>(k))));
        if (recalculated) recalculated(state_.positions());
    }
    // A value that is neither shown nor hidden leaves the message area untouched.
    if (changes.message == FormState::Changes::Message::shown) {
        QStringList lines;
        for (const std::string& line : state_.messageLines())
            lines << qs(line);
        showMessage(lines);
    } else if (changes.message == FormState::Changes::Message::hidden) {
        hideMessage();
    }
    // Each of these failures gets its own dispatch, which shows it in the error box and returns.
    // Two failures give two boxes, in order, and the method still goes on to its last step.
    for (const FormFailure& shown : changes.shown)
        dispatcher_.dispatch([&shown] { throwFailure(shown); });
    // Thrown to the caller, whose remaining steps are skipped. FilesPanel::onSaveClicked relies on
    // this: a refused save never reaches appendCase. An empty failure returns normally.
    if (failure) throwFailure(*failure);
}

// The texts are read from the widgets and not from the state, so the report repeats what is on
// screen, including a box's text exactly as typed.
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
