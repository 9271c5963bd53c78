// Targets: how high the ration charge and the purchase price may go, and how low the selling
// price, before the net return misses a target of one of five kinds; the totals for the whole
// pen, and beside them the returns on the capital and (when the kind of target counts an equity
// share) on the equity. The kind of target, the head count and the equity share are remembered.
import { el, field, kept, scrollBox } from './dom.js';

export class TargetsTab {
  constructor(doc, panel, context) {
    this.doc = doc;
    this.whatIf = context.whatIf;
    const text = (name) => el(doc, 'input', { type: 'text', name, inputMode: 'decimal', spellcheck: false, autocomplete: 'off' });
    const modes = context.labels.modes;
    this.mode = el(doc, 'select', { name: 'target-mode' }, modes.map((m) => el(doc, 'option', { value: m.name, textContent: m.label })));
    this.mode.value = modes.some((m) => m.name === kept.get('targets.mode')) ? kept.get('targets.mode') : modes[0].name;
    this.amount = text('target-amount');
    this.amount.placeholder = '0';
    this.head = text('target-head');
    this.head.inputMode = 'numeric';
    this.head.value = kept.get('targets.head', context.labels.defaultHead);
    this.equity = text('target-equity');
    this.equity.placeholder = '100';
    this.equity.value = kept.get('targets.equity');
    for (const box of [this.mode, this.amount, this.head, this.equity]) {
      box.addEventListener(box === this.mode ? 'change' : 'input', () => {
        kept.set('targets.mode', this.mode.value);
        kept.set('targets.head', this.head.value);
        kept.set('targets.equity', this.equity.value);
        context.changed();
      });
    }
    this.problems = el(doc, 'p', { className: 'problem', id: 'target-problems' });
    this.problems.setAttribute('role', 'status');
    this.words = el(doc, 'p', { className: 'target-words' });
    this.limits = el(doc, 'dl', { className: 'figures' });
    this.interest = el(doc, 'p', { className: 'note' });
    this.penHeading = el(doc, 'h3');
    this.pen = el(doc, 'dl', { className: 'figures' });
    this.outputs = new Map();
    // The returns: a row each, a column for each span of time.
    const head = (text) => el(doc, 'th', { scope: 'col', textContent: text });
    this.returns = el(doc, 'tbody');
    this.returnTable = el(doc, 'table', { className: 'returns-table' }, [
      el(doc, 'caption', { textContent: 'Returns on the money put in' }),
      el(doc, 'thead', {}, [el(doc, 'tr', {}, [el(doc, 'td'), ...context.labels.returnSpans.map(head)])]),
      this.returns]);
    panel.append(
      el(doc, 'div', { className: 'choices' }, [
        field(doc, 'target-mode', 'Kind of target', this.mode).row,
        field(doc, 'target-amount', 'Target', this.amount).row,
        field(doc, 'target-head', 'Head in the pen', this.head).row,
        field(doc, 'target-equity', 'Equity share, %', this.equity).row,
      ]),
      this.problems, el(doc, 'h3', { textContent: 'Limit prices for the target' }), this.words,
      this.limits, this.interest, this.penHeading, this.pen, scrollBox(doc, this.returnTable, 'Returns on the money put in'));
  }

  // An <output name="..."> with its caption as its label, made once and rewritten after.
  figure(list, name, caption, text) {
    let output = this.outputs.get(name);
    if (!output) {
      output = el(this.doc, 'output', { name, id: `out-${name}` });
      list.append(el(this.doc, 'dt', {}, [el(this.doc, 'label', { htmlFor: output.id, textContent: caption })]),
        el(this.doc, 'dd', {}, [output]));
      this.outputs.set(name, output);
    }
    output.value = text || '—';
  }

  update(positions) {
    const t = this.whatIf.targets(positions, {
      mode: this.mode.value, amount: this.amount.value, head: this.head.value, equity: this.equity.value,
    });
    this.equity.disabled = !t.equity;
    this.problems.textContent = t.problems.join('\n');
    this.problems.hidden = t.problems.length === 0;
    this.words.textContent = t.words ? `For ${t.words}, the other inputs held:` : '';
    for (const limit of t.limits) this.figure(this.limits, `limit-${limit.id}`, limit.caption, limit.text);
    this.interest.textContent = t.interest;
    this.penHeading.textContent = t.penHeading;
    for (const total of t.pen) this.figure(this.pen, `pen-${total.id}`, total.caption, total.text);
    this.returns.replaceChildren(...t.returns.map((row) => el(this.doc, 'tr', { id: `return-${row.id}` }, [
      el(this.doc, 'th', { scope: 'row', textContent: row.caption }),
      ...row.texts.map((text) => el(this.doc, 'td', { textContent: text }))])));
  }
}
