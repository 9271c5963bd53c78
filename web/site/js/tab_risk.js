// Risk: the net return per head when the selling price is not known until the sale, unprotected
// and under a futures hedge, a put and LRP insurance: a table of each strategy's figures and
// the cumulative chance of each net return as a chart, said in words beside it. What is typed
// into the boxes is remembered; an empty box stands for its default, an empty premium for the
// fair one (shown beside its box). The hedge and the put are sized for the Targets tab's pen.
import { el, field, kept, scrollBox } from './dom.js';
import { drawFrame, pathOf, svgEl } from './svgchart.js';

export class RiskTab {
  constructor(doc, panel, context) {
    this.doc = doc;
    this.whatIf = context.whatIf;
    this.boxes = {};
    this.fields = context.labels.riskFields;
    this.chart = context.labels.riskChart;
    this.defaultHead = context.labels.defaultHead;
    const messages = context.form.services.messages;
    this.fair = {};
    const rows = this.fields.map(({ key, caption, placeholder, help }) => {
      const box = el(doc, 'input', { type: 'text', name: `risk-${key}`, inputMode: 'decimal',
        spellcheck: false, autocomplete: 'off', placeholder, value: kept.get(`risk.${key}`) });
      box.addEventListener('input', () => {
        kept.set(`risk.${key}`, box.value);
        context.changed();
      });
      this.boxes[key] = box;
      const { row } = field(doc, `risk-${key}`, caption, box);
      // The caption's help, as the form's captions have it, after its box.
      const button = el(doc, 'button', { type: 'button', className: 'help', textContent: '?' });
      button.setAttribute('aria-label', `Help: ${caption}`);
      button.addEventListener('click', () => messages.show([help]));
      const line = el(doc, 'span', { className: 'box-line' });
      box.replaceWith(line);
      line.append(box, button);
      if (key === 'putPremium' || key === 'lrpPremium') {
        this.fair[key] = el(doc, 'span', { className: 'note', id: `risk-${key}-fair` });
        box.setAttribute('aria-describedby', this.fair[key].id);
        row.append(this.fair[key]);
      }
      return row;
    });
    this.notes = el(doc, 'p', { className: 'note risk-notes' });
    this.problems = el(doc, 'p', { className: 'problem' });
    this.problems.setAttribute('role', 'status');
    this.table = el(doc, 'table', { className: 'risk-table' });
    this.svg = svgEl(doc, 'svg', { role: 'img', 'aria-labelledby': 'risk-chart-title', 'aria-describedby': 'risk-summary', class: 'chart' });
    this.holder = el(doc, 'figure', { className: 'chart-box' }, [this.svg]);
    this.legend = el(doc, 'ul', { className: 'legend', ariaHidden: 'true' });
    this.summary = el(doc, 'p', { id: 'risk-summary', className: 'facts' });
    panel.append(el(doc, 'div', { className: 'choices risk-fields' }, rows), this.problems, this.notes,
      scrollBox(doc, this.table, 'Risk table'),
      el(doc, 'div', { className: 'chart-and-facts' }, [el(doc, 'div', {}, [this.holder, this.legend]), this.summary]));
  }

  update(positions) {
    const typed = Object.fromEntries(this.fields.map(({ key }) => [key, this.boxes[key].value]));
    typed.head = kept.get('targets.head', this.defaultHead);
    const risk = this.whatIf.risk(positions, typed);
    this.problems.textContent = risk.problems.join('\n');
    this.problems.hidden = risk.problems.length === 0;
    this.notes.textContent = risk.notes.join('\n');
    this.notes.hidden = risk.notes.length === 0;
    this.fair.putPremium.textContent = risk.putFair;
    this.fair.lrpPremium.textContent = risk.lrpFair;
    this.summary.textContent = risk.summary;
    this.writeTable(risk);
    this.drawChart(risk);
  }

  writeTable(risk) {
    const doc = this.doc;
    const head = el(doc, 'tr', {}, [el(doc, 'th', { scope: 'col', textContent: 'Strategy' }),
      ...risk.columns.map((c) => el(doc, 'th', { scope: 'col', textContent: c.title }))]);
    const body = risk.strategies.map((s) => {
      const row = el(doc, 'tr', {}, [el(doc, 'th', { scope: 'row', textContent: s.title }),
        ...s.cells.map((text) => el(doc, 'td', { textContent: text }))]);
      row.dataset.strategy = s.id;
      return row;
    });
    this.table.replaceChildren(el(doc, 'caption', { textContent: 'Net return per head by strategy, $' }),
      el(doc, 'thead', {}, [head]), el(doc, 'tbody', {}, body));
  }

  drawChart(risk) {
    const doc = this.doc;
    const title = svgEl(doc, 'title', { id: 'risk-chart-title' }, 'Chart: cumulative chance of each net return per head, by strategy');
    if (risk.curves.length === 0) {
      this.svg.replaceChildren(title);
      this.legend.replaceChildren();
      return;
    }
    // 0 and the target always in the range.
    const xs = [0, risk.target, ...risk.curves.flatMap((c) => [c.xs[0], c.xs.at(-1)])];
    const width = Math.max(280, Math.floor(this.holder.clientWidth || 480));
    const { sx, sy, plot, box } = drawFrame(this.svg, width, {
      x: [Math.min(...xs), Math.max(...xs)], y: [0, 1], yTicks: [0, 0.25, 0.5, 0.75, 1],
      xTitle: this.chart.xTitle, yTitle: this.chart.yTitle,
      xText: (v) => this.whatIf.moneyText(v), ticks: (lo, hi, most) => this.whatIf.ticks(lo, hi, most),
      yText: (v) => `${Math.round(v * 100)} %`,
    });
    this.svg.prepend(title);
    this.svg.style.background = this.chart.ground;
    // The loss side shaded, under the curves.
    plot.append(svgEl(doc, 'rect', { x: box.left, y: box.top, width: Math.max(0, sx(0) - box.left),
      height: box.bottom - box.top, fill: this.chart.lossShading, class: 'loss-side' }));
    plot.append(svgEl(doc, 'line', { x1: sx(0), x2: sx(0), y1: box.top, y2: box.bottom, class: 'zero' }));
    const styles = this.chart.styles;
    risk.curves.forEach((curve, k) => {
      const style = styles[k % styles.length];
      plot.append(svgEl(doc, 'path', { d: pathOf(curve.xs.map((x, j) => [x, curve.ps[j]]), sx, sy),
        class: 'risk-curve', stroke: style.stroke, 'stroke-dasharray': style.dash }));
    });
    this.legend.replaceChildren(...risk.curves.map((curve, k) => {
      const style = styles[k % styles.length];
      const swatch = svgEl(doc, 'svg', { width: 36, height: 10, 'aria-hidden': 'true' });
      swatch.append(svgEl(doc, 'line', { x1: 0, x2: 36, y1: 5, y2: 5, stroke: style.stroke,
        'stroke-width': 3, 'stroke-dasharray': style.dash }));
      return el(doc, 'li', {}, [swatch, ` ${curve.title}`]);
    }));
  }
}
