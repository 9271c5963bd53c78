// Sensitivity: the net return per head over a grid of two inputs around the case, as a table
// of amounts. Blue for a profit, orange for a loss, paler towards zero (a palette that reads
// for the common colour-blindnesses), the text black or white, whichever stands out more; the
// case itself framed solid and bold, the cells either side of break-even framed dashed, each
// also said in words.
import { el, field, kept, scrollBox } from './dom.js';

const ROWS = 7;
const COLUMNS = 5;
const PROFIT = [0x21, 0x66, 0xac];
const LOSS = [0xb3, 0x58, 0x06];
const ZERO = [0xf7, 0xf7, 0xf7];

function blend(from, to, t) {
  return from.map((a, k) => Math.round(a + (to[k] - a) * t));
}

// WCAG's relative luminance of an sRGB colour.
function luminance(rgb) {
  const [r, g, b] = rgb.map((c) => {
    const s = c / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

const rgbText = (rgb) => `rgb(${rgb.join(',')})`;

export class SensitivityTab {
  constructor(doc, panel, context) {
    this.doc = doc;
    this.whatIf = context.whatIf;
    this.inputs = this.whatIf.inputs();
    const index = new Map(this.inputs.map((row, i) => [row.id, i]));
    this.axes = [
      { name: 'Rows', key: 'rows', input: 'SellPrice', step: 1 },
      { name: 'Columns', key: 'cols', input: 'rationCharge', step: 0 },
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
    const unit = this.inputs[Number(axis.input.value)].unit;
    axis.step.replaceChildren(...steps.map((s) => this.doc.createElement('option')));
    steps.forEach((s, k) => {
      axis.step.options[k].value = s.step;
      axis.step.options[k].textContent = `${s.text} (${unit})`;
    });
    axis.step.selectedIndex = Math.min(Math.max(choice, 0), steps.length - 1);
  }

  update(positions) {
    const doc = this.doc;
    const [rows, cols] = this.axes;
    const rowInput = this.inputs[Number(rows.input.value)];
    const colInput = this.inputs[Number(cols.input.value)];
    const t = this.whatIf.sensitivity(positions, Number(rows.input.value), Number(rows.step.value), ROWS,
      Number(cols.input.value), Number(cols.step.value), COLUMNS);
    if (t.refusal) {
      this.table.replaceChildren();
      this.note.textContent = t.refusal === 'sameInput'
        ? 'Choose two different inputs for the rows and the columns.'
        : 'The table would be too large.';
      return;
    }
    const caption = el(doc, 'caption', {
      textContent: `Net return per head, $, by ${rowInput.title} in the rows and ${colInput.title} in the columns`,
    });
    const corner = el(doc, 'th', { scope: 'col', textContent: `${rowInput.name} \\ ${colInput.name}` });
    const head = el(doc, 'tr', {}, [corner, ...t.cols.map((c) => el(doc, 'th', { scope: 'col', textContent: c.header }))]);
    const body = t.cells.map((line, r) => el(doc, 'tr', {},
      [el(doc, 'th', { scope: 'row', textContent: t.rows[r].header }), ...line.map((cell) => this.cell(cell))]));
    this.table.replaceChildren(caption, el(doc, 'thead', {}, [head]), el(doc, 'tbody', {}, body));
    this.note.textContent = 'Blue: a profit, orange: a loss, paler nearer to zero. Solid frame and bold: '
      + 'this case. Dashed frame: the cells either side of break-even (a net return of 0).';
  }

  cell(cell) {
    const td = el(this.doc, 'td', { textContent: cell.text });
    let ground = [0xd0, 0xd0, 0xd0];
    if (cell.tone === 'profit' || cell.tone === 'loss') ground = blend(ZERO, cell.tone === 'profit' ? PROFIT : LOSS, cell.depth);
    else if (cell.tone === 'zero') ground = ZERO;
    td.style.background = rgbText(ground);
    // Black or white text, whichever contrasts more (each reaches 4.5:1 on half the grounds).
    const l = luminance(ground);
    td.style.color = (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? '#000' : '#fff';
    if (cell.failure) td.title = cell.failure;
    const marks = [];
    if (cell.current) {
      td.classList.add('current');
      marks.push('this case');
    }
    if (cell.breakEven) {
      td.classList.add('break-even');
      marks.push('near break-even');
    }
    if (marks.length) td.append(el(this.doc, 'span', { className: 'visually-hidden', textContent: ` (${marks.join(', ')})` }));
    return td;
  }
}
