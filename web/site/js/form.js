// The seventeen input boxes with their steppers and the fifteen results. The boxes type as
// number fields on the web do, by the rules of the engine's Form (an emptied box stays empty, a
// text that does not read stays as typed with its reason beside it, and goes back to the last
// accepted value when the focus leaves it); the steppers step as the window's do. Each user
// event is one call to the Form, and the page draws what it answers: the box texts and their
// reasons, the results and the date, what the figures wait for or why they are not computed,
// the message area, the error box.

import { el } from './dom.js';

export class BudgetForm {
  // services: {messages: {show(lines), hide()}, errors: {show(text)}, today(): {year, month, day},
  //            dateLabel(text), caseLabel(text), status(waiting, failure),
  //            changed(): called after every action, once the texts are final}
  constructor(tables, locale, services) {
    this.t = tables;
    this.state = new tables.engine.Form(locale, () => services.today());
    this.services = services;
    // Every box is empty and every stepper holds its design position until the default case.
    this.positions = tables.inputs.map((row) => row.designPos);
    this.caseName = '';
    this.failure = ''; // why results read "not computed"
    this.ranges = 'default'; // Today's ranges: 'today'
    this.boxes = [];
    this.problems = [];
    this.results = [];
  }

  // Builds the inputs into `form` (in place of the built page's, whose texts typed before the
  // engine ran are kept for typed()) and the results into `resultsBox`, grouped as the
  // engine's layout groups them.
  build(form, resultsBox) {
    const doc = form.ownerDocument;
    const rowsOf = (group, make) => Array.from({ length: group.count }, (_, k) => make(doc, group.first + k));
    this.early = [...form.querySelectorAll('input')].map((box) => ({
      name: box.name, value: box.value, typed: box.value !== box.defaultValue, focused: box === doc.activeElement,
      start: box.selectionStart, end: box.selectionEnd,
    }));
    form.replaceChildren();
    for (const group of this.t.texts.inputGroups) {
      form.append(el(doc, 'fieldset', { className: 'group' },
        [el(doc, 'legend', { textContent: group.heading }), ...rowsOf(group, (d, i) => this.inputRow(d, i))]));
    }
    for (const group of this.t.texts.resultGroups) {
      const heading = group.heading ? [el(doc, 'h3', { textContent: group.heading })] : [];
      resultsBox.append(el(doc, 'div', { className: `result-group result-${this.t.outputs[group.first].id}` },
        [...heading, ...rowsOf(group, (d, k) => this.resultRow(d, k))]));
    }
    form.addEventListener('submit', (event) => event.preventDefault());
  }

  inputRow(doc, i) {
    const row = this.t.inputs[i];
    const box = el(doc, 'input', {
      id: `in-${row.id}`, name: row.id, type: 'text', spellcheck: false,
      inputMode: row.whole ? 'numeric' : 'decimal',
    });
    const problem = el(doc, 'p', { id: `problem-${row.id}`, className: 'field-problem' });
    problem.setAttribute('aria-live', 'polite');
    box.setAttribute('aria-describedby', `stepper-hint ${problem.id}`);
    let typedInto = false;
    box.addEventListener('input', () => {
      typedInto = true;
      this.draw(this.state.typed(i, box.value));
    });
    // The focus leaving the box, not the window losing it (the box keeps the focus then).
    box.addEventListener('blur', () => {
      if (!typedInto || doc.activeElement === box) return;
      typedInto = false;
      this.draw(this.state.left(i));
    });
    box.addEventListener('keydown', (event) => {
      // [arrow or track step, up]
      const steps = { ArrowUp: ['arrow', true], ArrowDown: ['arrow', false],
        PageUp: ['track', true], PageDown: ['track', false] };
      if (!(event.key in steps) || event.altKey || event.ctrlKey || event.metaKey) return;
      event.preventDefault();
      const [step, up] = steps[event.key];
      this.draw(this.state[step](i, up));
    });
    this.boxes[i] = box;
    this.problems[i] = problem;
    const stepper = (sign, word, symbol) => {
      const button = el(doc, 'button', { type: 'button', className: 'step', textContent: symbol, tabIndex: -1 });
      button.setAttribute('aria-label', `${word} ${row.caption}`);
      // A stepper leaves the focus in its box, as a number field's own arrows do: what is typed
      // there is not given up by stepping.
      button.addEventListener('mousedown', (event) => event.preventDefault());
      button.addEventListener('click', () => this.draw(this.state.arrow(i, sign > 0)));
      return button;
    };
    return el(doc, 'div', { className: 'input-row' }, [
      el(doc, 'label', { htmlFor: box.id, textContent: row.caption, className: 'caption' }),
      el(doc, 'div', { className: 'spin' }, [stepper(-1, 'Lower', '−'), box, stepper(1, 'Raise', '+')]),
      this.helpButton(doc, row),
      problem,
    ]);
  }

  resultRow(doc, i) {
    const row = this.t.outputs[i];
    const output = el(doc, 'output', { id: `out-${row.id}`, name: row.id, textContent: this.t.texts.notYetComputed });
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

  // What was typed in the built page's boxes before the engine ran, typed now, and the focus
  // and the caret back where they were.
  typeEarly() {
    for (const early of this.early ?? []) {
      const i = this.t.inputs.findIndex((row) => row.id === early.name);
      if (i < 0) continue;
      if (early.typed) this.draw(this.state.typed(i, early.value));
      if (early.focused) {
        this.boxes[i].focus();
        this.boxes[i].setSelectionRange(early.start, early.end);
      }
    }
    this.early = [];
  }

  // A case shown whole (the default case, an opened one): its name, its positions, one
  // recalculation.
  showCase(name, positions) {
    this.draw(this.state.showCase(name, positions));
  }

  // Files' OPEN: every case of the name among the records, in order.
  openCases(records, name) {
    this.draw(this.state.openCases(records, name));
  }

  // A link opened: the case it holds shown, not saved. Answers {opened, shownName, problem}; a
  // refused link changes nothing.
  openLink(link) {
    const view = this.state.openLink(link);
    this.draw(view);
    return view.link;
  }

  // Files' SAVE: {outcome: 'askForName' | 'refused' | 'store', record, notice}; a refused save's
  // failure shows in the error box.
  save(name) {
    const view = this.state.save(name);
    this.draw(view);
    return view.save;
  }

  // Today's ranges switched ('default' or 'today'): the case is shown again under them.
  setRanges(name) {
    const view = this.state.setRanges(name);
    this.ranges = view.ranges;
    this.draw(view);
    return view.ranges;
  }

  // Draws what the engine answered for one event.
  draw(view) {
    view.boxes.forEach((text, i) => {
      const box = this.boxes[i];
      if (box.value !== text) box.value = text;
      const problem = view.problems[i];
      if (problem !== '') box.setAttribute('aria-invalid', 'true');
      else box.removeAttribute('aria-invalid');
      const said = problem || view.notes[i];
      if (this.problems[i].textContent !== said) this.problems[i].textContent = said;
      this.problems[i].classList.toggle('is-note', problem === '');
    });
    this.positions = view.positions;
    this.caseName = view.caseName;
    if (view.recalculated) {
      view.results.forEach((text, k) => { this.results[k].value = text; });
      this.services.dateLabel(view.date);
    }
    this.failure = view.failure;
    this.services.status(view.waiting, view.failure);
    // Once a case is shown (a recalculation has dated it), its name, an empty one included.
    if (view.date !== '') this.services.caseLabel(view.caseName);
    if (view.message === 'shown') this.services.messages.show(view.messageLines);
    else if (view.message === 'hidden') this.services.messages.hide();
    for (const text of view.errors) this.services.errors.show(text);
    this.services.changed();
  }

  inputTexts() {
    return this.boxes.map((box) => box.value);
  }

  resultTexts() {
    return this.results.map((output) => output.value);
  }
}
