// The seventeen input boxes with their steppers and the fifteen results, behaving as the
// window's input pairs do. The form's state is the engine's (its Form: the chain of every
// change is decided there, as for the window); each user event is one call to it, and the
// page draws what it answers: the box texts, the results and the date, the message area, the
// error box.

import { el } from './dom.js';

export class BudgetForm {
  // services: {messages: {show(lines), hide()}, errors: {show(text)}, today(): {year, month, day},
  //            dateLabel(text), caseLabel(text),
  //            changed(): called after every action, once the texts are final}
  constructor(tables, locale, services) {
    this.t = tables;
    this.state = new tables.engine.Form(locale, () => services.today());
    this.services = services;
    // Every box is empty and every stepper holds its design position until the default case.
    this.positions = tables.inputs.map((row) => row.designPos);
    this.caseName = '';
    this.ranges = 'default'; // Today's ranges: 'today'
    this.boxes = [];
    this.results = [];
  }

  // Builds the inputs into `form` and the results into `resultsBox`, grouped as the engine's
  // layout groups them.
  build(form, resultsBox) {
    const doc = form.ownerDocument;
    const rowsOf = (group, make) => Array.from({ length: group.count }, (_, k) => make(doc, group.first + k));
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
    box.setAttribute('aria-describedby', 'stepper-hint');
    box.addEventListener('input', () => this.draw(this.state.typed(i, box.value)));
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
    const stepper = (sign, word, symbol) => {
      const button = el(doc, 'button', { type: 'button', className: 'step', textContent: symbol, tabIndex: -1 });
      button.setAttribute('aria-label', `${word} ${row.caption}`);
      button.addEventListener('click', () => this.draw(this.state.arrow(i, sign > 0)));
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
      if (this.boxes[i].value !== text) this.boxes[i].value = text;
    });
    this.positions = view.positions;
    this.caseName = view.caseName;
    if (view.recalculated) {
      view.results.forEach((text, k) => { this.results[k].value = text; });
      this.services.dateLabel(view.date);
    }
    if (view.caseName !== '') this.services.caseLabel(view.caseName);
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
