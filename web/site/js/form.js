// The seventeen input boxes with their steppers and the fifteen results, behaving as the
// window's input pairs do: a box and a stepper per input, the stepper's position the one
// store of the value, the results recomputed after every change.
//
// The chain of a change is the window's: a box change checks the text (empty -> the emptied
// box's text; not a number -> the error box; out of range -> "Retry" in the message area;
// accepted -> the position); a position change writes the position's display text into the
// box when it differs, which runs the box change again, then recomputes. A failing
// recalculation ends the chain up to the nearest box change started by a text assignment, or
// up to the user's action, where the error box shows it.

import { el } from './dom.js';
import { inputGroups, notYetComputed, resultGroups } from './layout.js';

export class BudgetFailure extends Error {}

export class BudgetForm {
  // services: {messages: {show(lines), hide()}, errors: {show(text)}, today(): {year, month, day},
  //            changed(): called after every action, once the texts are final}
  constructor(tables, locale, services) {
    this.t = tables;
    this.calc = new tables.engine.Calculator(locale);
    this.services = services;
    // Every box is empty and every stepper holds its design position until the default case.
    this.positions = tables.inputs.map((row) => row.designPos);
    this.boxes = [];
    this.results = [];
  }

  // Builds the inputs into `form` and the results into `resultsBox`.
  build(form, resultsBox) {
    const doc = form.ownerDocument;
    form.replaceChildren();
    for (const group of inputGroups) {
      const rows = group.ids.map((id) => this.inputRow(doc, this.t.inputIndex.get(id)));
      form.append(el(doc, 'fieldset', { className: 'group' },
        [el(doc, 'legend', { textContent: group.heading }), ...rows]));
    }
    for (const group of resultGroups) {
      const rows = group.ids.map((id) => this.resultRow(doc, this.t.outputIndex.get(id)));
      const heading = group.heading ? [el(doc, 'h3', { textContent: group.heading })] : [];
      resultsBox.append(el(doc, 'div', { className: `result-group result-${group.ids[0]}` },
        [...heading, ...rows]));
    }
    form.addEventListener('submit', (event) => event.preventDefault());
  }

  inputRow(doc, i) {
    const row = this.t.inputs[i];
    const box = el(doc, 'input', {
      id: `in-${row.id}`, name: row.id, type: 'text', spellcheck: false,
      inputMode: row.whole ? 'numeric' : 'decimal',
    });
    box.setAttribute('aria-describedby', 'stepper-hint');
    box.addEventListener('input', () => this.dispatch(() => this.boxChanged(i)));
    box.addEventListener('keydown', (event) => {
      const steps = { ArrowUp: row.smallStep, ArrowDown: -row.smallStep,
        PageUp: row.largeStep, PageDown: -row.largeStep };
      if (!(event.key in steps) || event.altKey || event.ctrlKey || event.metaKey) return;
      event.preventDefault();
      this.dispatch(() => this.setPosition(i, this.positions[i] + steps[event.key]));
    });
    this.boxes[i] = box;
    const stepper = (sign, word, symbol) => {
      const button = el(doc, 'button', { type: 'button', className: 'step', textContent: symbol, tabIndex: -1 });
      button.setAttribute('aria-label', `${word} ${row.caption}`);
      button.addEventListener('click', () =>
        this.dispatch(() => this.setPosition(i, this.positions[i] + sign * row.smallStep)));
      return button;
    };
    return el(doc, 'div', { className: 'input-row' }, [
      el(doc, 'label', { htmlFor: box.id, textContent: row.caption, className: 'caption' }),
      el(doc, 'div', { className: 'spin' }, [stepper(-1, 'Lower', '−'), box, stepper(1, 'Raise', '+')]),
      this.helpButton(doc, row),
    ]);
  }

  resultRow(doc, i) {
    const row = this.t.outputs[i];
    const output = el(doc, 'output', { id: `out-${row.id}`, name: row.id, textContent: notYetComputed });
    this.results[i] = output;
    return el(doc, 'div', { className: 'result-row' }, [
      output,
      el(doc, 'label', { htmlFor: output.id, textContent: row.caption, className: 'caption' }),
      this.helpButton(doc, row),
    ]);
  }

  helpButton(doc, row) {
    const button = el(doc, 'button', { type: 'button', className: 'help', textContent: '?' });
    button.setAttribute('aria-label', `Help: ${row.caption}`);
    button.addEventListener('click', () => this.services.messages.show([row.help]));
    return button;
  }

  // Every user action enters here; anything but a failed recalculation is a fault of the page
  // and goes on up.
  dispatch(action) {
    this.catchingFailure(action);
    this.services.changed();
  }

  // Runs `action`; a failed recalculation inside it ends it there and is shown.
  catchingFailure(action) {
    try {
      action();
    } catch (error) {
      if (!(error instanceof BudgetFailure)) throw error;
      this.services.errors.show(error.message);
    }
  }

  display(i, position = this.positions[i]) {
    return this.calc.displayText(i, position);
  }

  // Writes a text into a box; like the user's change, it runs the box change, and a failure
  // inside that stops there.
  assignText(i, text) {
    if (this.boxes[i].value === text) return;
    this.boxes[i].value = text;
    this.catchingFailure(() => this.boxChanged(i));
  }

  boxChanged(i) {
    if (this.boxes[i].value === '') this.assignText(i, this.calc.emptyText(i));
    const check = this.calc.checkTyped(i, this.boxes[i].value);
    if (check.outcome === 'notANumber' || check.outcome === 'overflow') {
      this.services.errors.show(this.t.engine.withFullStop(check.error));
      return;
    }
    if (check.outcome === 'outOfRange') {
      this.services.messages.show(this.t.inputs[i].rejection);
    } else {
      this.services.messages.hide();
      this.setPosition(i, check.position);
    }
    this.recalculate();
  }

  // The stepper's position: clamped, and when it changes the box shows its display text and
  // the results follow. False when nothing changed (a step at a limit).
  setPosition(i, position) {
    const clamped = this.t.engine.clampPosition(i, position);
    if (clamped === this.positions[i]) return false;
    this.positions[i] = clamped;
    this.assignText(i, this.display(i));
    this.recalculate();
    return true;
  }

  // Sets a position from code (the default case, an opened case) and leaves the box showing
  // its display text even when the position did not move.
  applyPosition(i, position) {
    this.setPosition(i, position);
    this.assignText(i, this.display(i));
  }

  applyPositions(positions) {
    positions.forEach((p, i) => this.applyPosition(i, p));
    this.recalculate();
  }

  recalculate() {
    const budget = this.calc.computeBudget(this.positions);
    for (let i = 0; i < budget.reached; ++i) this.results[i].value = budget.texts[i];
    const today = this.services.today();
    this.services.dateLabel(this.calc.formatDate(today.year, today.month, today.day));
    if (budget.failure !== null) throw new BudgetFailure(this.t.engine.withFullStop(budget.failure));
  }

  inputTexts() {
    return this.boxes.map((box) => box.value);
  }

  resultTexts() {
    return this.results.map((output) => output.value);
  }
}
