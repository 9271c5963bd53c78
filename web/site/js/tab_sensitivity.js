// Sensitivity: the net return per head over a grid of two inputs around the case, as a table
// of amounts. Blue for a profit, orange for a loss, paler towards zero (a palette that reads
// for the common colour-blindnesses), the text black or white, whichever stands out more; the
// case itself framed solid and bold, the cells either side of break-even framed dashed, each
// also said in words.
import { el, field, kept, scrollBox } from './dom.js';

export class SensitivityTab {
  constructor(doc, panel, context) {
    this.doc = doc;
    this.whatIf = context.whatIf;
    this.inputs = this.whatIf.inputs();
    const index = new Map(this.inputs.map((row, i) => [row.id, i]));
    const opening = context.labels.sensitivity;
    this.axes = [
      { name: 'Rows', key: 'rows', input: this.inputs[opening.rowInput].id, step: opening.rowStepIndex },
      { name: 'Columns', key: 'cols', input: this.inputs[opening.colInput].id, step: opening.colStepIndex },
    ].map((axis) => {
      const input = el(doc, 'select');
      for (const [i, row] of this.inputs.entries()) input.append(el(doc, 'option', { value: i, textContent: row.title }));
      input.value = index.get(kept.get(`sensitivity.${axis.key}.input`)) ?? index.get(axis.input);
      const step = el(doc, 'select');
      const inputField = field(doc, `sens-${axis.key}-input`, `${axis.name}: input`, input);
      const stepField = field(doc, `sens-${axis.key}-step`, `${axis.name}: step`, step);
      const entry = { ...axis, input, step };
      this.fillSteps(entry, Number(kept.get(`sensitivity.${axis.key}.stepIndex`, axis.step)));
      input.addEventListener('change', () => {
        kept.set(`sensitivity.${axis.key}.input`, this.inputs[Number(input.value)].id);
        kept.set(`sensitivity.${axis.key}.stepIndex`, axis.step);
        this.fillSteps(entry, axis.step);
        context.changed();
      });
      step.addEventListener('change', () => {
        kept.set(`sensitivity.${axis.key}.stepIndex`, step.selectedIndex);
        context.changed();
      });
      entry.fields = [inputField.row, stepField.row];
      return entry;
    });
    this.table = el(doc, 'table', { className: 'sens-table' });
    this.note = el(doc, 'p', { className: 'note' });
    panel.append(el(doc, 'div', { className: 'choices' }, this.axes.flatMap((a) => a.fields)),
      scrollBox(doc, this.table, 'Sensitivity table'), this.note);
  }

  fillSteps(axis, choice) {
    const steps = this.whatIf.stepChoices(Number(axis.input.value));
    axis.step.replaceChildren(...steps.map((s) => el(this.doc, 'option', { value: s.step, textContent: s.label })));
    axis.step.selectedIndex = Math.min(Math.max(choice, 0), steps.length - 1);
  }

  update(positions) {
    const doc = this.doc;
    const [rows, cols] = this.axes;
    const t = this.whatIf.sensitivity(positions, Number(rows.input.value), Number(rows.step.value),
      Number(cols.input.value), Number(cols.step.value));
    if (t.refusal) {
      this.table.replaceChildren();
      this.note.textContent = t.refusal;
      return;
    }
    const caption = el(doc, 'caption', {
      textContent: `Net return per head, $, by ${t.rowTitle} in the rows and ${t.colTitle} in the columns`,
    });
    const corner = el(doc, 'th', { scope: 'col', textContent: `${t.rowName} \\ ${t.colName}` });
    const head = el(doc, 'tr', {}, [corner, ...t.cols.map((c) => el(doc, 'th', { scope: 'col', textContent: c.header }))]);
    const body = t.cells.map((line, r) => el(doc, 'tr', {},
      [el(doc, 'th', { scope: 'row', textContent: t.rows[r].header }), ...line.map((cell) => this.cell(cell))]));
    this.table.replaceChildren(caption, el(doc, 'thead', {}, [head]), el(doc, 'tbody', {}, body));
    this.note.textContent = t.legend;
  }

  cell(cell) {
    const td = el(this.doc, 'td', { textContent: cell.text });
    td.style.background = cell.ground;
    td.style.color = cell.ink;
    if (cell.failure) td.title = cell.failure;
    if (cell.current) td.classList.add('current');
    if (cell.breakEven) td.classList.add('break-even');
    if (cell.marks) td.append(el(this.doc, 'span', { className: 'visually-hidden', textContent: ` (${cell.marks})` }));
    return td;
  }
}
