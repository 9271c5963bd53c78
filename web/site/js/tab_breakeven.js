// Break-even: the net return per head across the whole range of one input, the others held,
// as a chart with the break-even points (diamonds) and the case (a ring) marked, and the same
// facts in words beside it.
import { el, field, kept } from './dom.js';
import { drawFrame, pathOf, svgEl } from './svgchart.js';

export class BreakEvenTab {
  constructor(doc, panel, context) {
    this.doc = doc;
    this.whatIf = context.whatIf;
    this.inputs = this.whatIf.inputs();
    const input = el(doc, 'select');
    for (const [i, row] of this.inputs.entries()) input.append(el(doc, 'option', { value: i, textContent: row.title }));
    const remembered = this.inputs.findIndex((row) => row.id === kept.get('breakeven.input', 'SellPrice'));
    input.value = Math.max(remembered, 0);
    input.addEventListener('change', () => {
      kept.set('breakeven.input', this.inputs[Number(input.value)].id);
      context.changed();
    });
    this.input = input;
    this.svg = svgEl(doc, 'svg', { role: 'img', 'aria-labelledby': 'be-chart-title', class: 'chart' });
    this.facts = el(doc, 'div', { className: 'facts', id: 'be-facts' });
    this.holder = el(doc, 'figure', { className: 'chart-box' }, [this.svg]);
    panel.append(field(doc, 'be-input', 'Net return per head against', input).row,
      el(doc, 'div', { className: 'chart-and-facts' }, [this.holder, this.facts]));
  }

  update(positions) {
    const doc = this.doc;
    const i = Number(this.input.value);
    const scan = this.whatIf.breakEven(positions, i);
    const list = el(doc, 'ul');
    for (const b of scan.breakEvens) list.append(el(doc, 'li', { textContent: `Breaks even at ${b.text}` }));
    if (scan.current) list.append(el(doc, 'li', { textContent: `This case: ${scan.current.text}, net return ${scan.current.money}` }));
    this.facts.replaceChildren(el(doc, 'p', { textContent: scan.note }), list,
      el(doc, 'p', { className: 'note', textContent: 'In the chart the ring is this case and the diamonds break even.' }));
    const width = Math.max(280, Math.floor(this.holder.clientWidth || 480));
    if (scan.samples.length === 0) {
      this.svg.replaceChildren(svgEl(doc, 'title', { id: 'be-chart-title' }, 'No budget in this range'));
      return;
    }
    const ys = scan.samples.map((p) => p.y);
    const frame = drawFrame(this.svg, width, {
      x: [scan.samples[0].x, scan.samples.at(-1).x],
      y: [Math.min(0, ...ys), Math.max(0, ...ys)],
      xTitle: scan.title, yTitle: 'Net return ($ per head)',
      xText: (v) => this.whatIf.xText(i, v), ticks: (lo, hi, most) => this.whatIf.ticks(lo, hi, most),
      yText: (v) => this.whatIf.moneyText(v),
    });
    const { sx, sy, plot } = frame;
    this.svg.prepend(svgEl(doc, 'title', { id: 'be-chart-title' }, `Chart of the net return per head against ${scan.title}. ${scan.note}`));
    plot.append(svgEl(doc, 'line', { x1: frame.box.left, x2: frame.box.right, y1: sy(0), y2: sy(0), class: 'zero' }));
    plot.append(svgEl(doc, 'path', { d: pathOf(scan.samples.map((p) => [p.x, p.y]), sx, sy), class: 'curve' }));
    // The ring under the diamonds, larger, so that both show where they meet.
    if (scan.current) plot.append(svgEl(doc, 'circle', { cx: sx(scan.current.x), cy: sy(scan.current.y), r: 10, class: 'current-mark' }));
    for (const b of scan.breakEvens) {
      const [x, y] = [sx(b.x), sy(0)];
      plot.append(svgEl(doc, 'path', { d: `M${x} ${y - 6} L${x + 6} ${y} L${x} ${y + 6} L${x - 6} ${y} Z`, class: 'even-mark' }));
    }
  }
}
