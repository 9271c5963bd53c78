// Closeout: the saved case that was the budget beside the form's figures (the actual): the two
// side by side in a table, and what explains the difference in net return per head as bars
// sorted from the largest gain to the largest loss either side of zero, each bar's line in a
// feeder's words for a screen reader. Print puts the closeout's page alone on the paper.
import { el, field, scrollBox } from './dom.js';

export class CloseoutTab {
  constructor(doc, panel, context) {
    this.doc = doc;
    this.context = context;
    this.records = [];
    this.recordsRead = false;
    this.engine = context.tables.engine;
    this.budget = el(doc, 'select', { name: 'closeout-budget' });
    this.budget.addEventListener('change', () => this.render());
    const first = context.tables.engine.closeoutView(context.locale, null, false,
      context.tables.inputs.map((row) => row.defaultPos), '');
    this.status = el(doc, 'p', { className: 'note', id: 'closeout-status' });
    this.status.setAttribute('role', 'status');
    this.body = el(doc, 'tbody');
    const head = (text) => el(doc, 'th', { scope: 'col', textContent: text });
    this.table = el(doc, 'table', { className: 'closeout-table' }, [
      el(doc, 'caption', { textContent: first.tableCaption }),
      el(doc, 'thead', {}, [el(doc, 'tr', {}, [el(doc, 'td'), ...first.columns.slice(1).map(head)])]),
      this.body]);
    this.tableBox = scrollBox(doc, this.table, first.tableCaption);
    this.chartHeading = el(doc, 'h3', { id: 'closeout-chart-heading' });
    this.bars = el(doc, 'ol', { className: 'closeout-bars' });
    this.bars.setAttribute('aria-labelledby', this.chartHeading.id);
    this.total = el(doc, 'p', { className: 'closeout-total' });
    this.print = el(doc, 'button', { type: 'button', textContent: 'Print the closeout' });
    this.print.addEventListener('click', () => this.printPage());
    this.help = el(doc, 'p', { className: 'note', textContent: first.help });
    this.shown = el(doc, 'div', { hidden: true }, [this.tableBox, this.chartHeading, this.bars, this.total, this.print]);
    this.page = el(doc, 'pre', { className: 'closeout-report' });
    this.page.setAttribute('aria-hidden', 'true');
    doc.body.append(this.page);
    panel.append(el(doc, 'div', { className: 'choices' }, [field(doc, 'closeout-budget', first.budgetLabel, this.budget).row]),
      this.status, this.shown, this.help);
    doc.defaultView?.addEventListener('afterprint', () => delete doc.body.dataset.print);
  }

  // The saved cases changed: read again when next updated.
  casesChanged() {
    this.recordsRead = false;
  }

  // A keystroke in the form redraws at once; the saved cases are read only when they changed.
  async update(positions) {
    this.positions = positions;
    if (this.recordsRead) {
      this.render();
      return;
    }
    this.recordsRead = true;
    let records = [];
    if (this.context.db) {
      try {
        records = await this.context.db.records();
      } catch {
        records = []; // the Cases tab says why the saved cases cannot be read
      }
    }
    const chosen = this.budget.selectedIndex > 0 ? this.budget.value : '';
    this.records = records.map(({ bytes }) => bytes);
    this.budget.replaceChildren(el(this.doc, 'option', { value: '', textContent: '—' }),
      ...this.records.map((bytes, k) => el(this.doc, 'option', {
        value: String(k), textContent: this.context.whatIf.caseSummary(bytes)?.name ?? '' })));
    if (chosen !== '' && Number(chosen) < this.records.length) this.budget.value = chosen;
    this.render();
  }

  render() {
    if (!this.positions) return;
    const chosen = this.budget.selectedIndex > 0 ? this.records[Number(this.budget.value)] : null;
    const view = this.engine.closeoutView(this.context.locale, chosen ?? null, this.records.length > 0, this.positions, '');
    if (!view) return;
    this.status.textContent = view.empty || view.same;
    this.shown.hidden = view.empty !== '';
    this.printed = view.printed;
    if (view.empty) return;
    // The rows and bars are made once and their texts rewritten at each keystroke: the table
    // keeps its layout, and the frame after a keystroke draws only what changed.
    const rows = [...view.inputs, ...view.results];
    if (this.body.rows.length !== rows.length) {
      this.body.replaceChildren(...rows.map(() => el(this.doc, 'tr', {}, [
        el(this.doc, 'th', { scope: 'row' }), el(this.doc, 'td'), el(this.doc, 'td'), el(this.doc, 'td')])));
    }
    rows.forEach((r, k) => {
      const tr = this.body.rows[k];
      tr.className = r.changed ? 'changed' : '';
      [r.caption, r.budget, r.actual, r.difference].forEach((text, c) => {
        if (tr.cells[c].textContent !== text) tr.cells[c].textContent = text;
      });
    });
    this.chartHeading.textContent = view.chartCaption;
    if (this.bars.children.length !== view.bars.length) {
      this.bars.replaceChildren(...view.bars.map(() => {
        const track = el(this.doc, 'span', { className: 'closeout-track' }, [el(this.doc, 'span', { className: 'closeout-bar' })]);
        track.setAttribute('aria-hidden', 'true');
        return el(this.doc, 'li', {}, [
          el(this.doc, 'span', { className: 'closeout-caption', ariaHidden: 'true' }),
          track,
          el(this.doc, 'span', { className: 'closeout-amount', ariaHidden: 'true' }),
          el(this.doc, 'span', { className: 'visually-hidden' })]);
      }));
    }
    view.bars.forEach((bar, k) => {
      const [caption, track, amount, spoken] = this.bars.children[k].children;
      const fill = track.firstChild;
      caption.textContent = bar.caption;
      amount.textContent = bar.amount;
      spoken.textContent = bar.spoken;
      fill.className = `closeout-bar ${bar.tone}`;
      fill.style.left = `${(bar.from * 100).toFixed(2)}%`;
      fill.style.width = `${((bar.to - bar.from) * 100).toFixed(2)}%`;
      fill.style.background = bar.colour;
      track.style.setProperty('--zero', `${(view.zeroAt * 100).toFixed(2)}%`);
    });
    this.total.textContent = `${view.total.caption}: ${view.total.amount}`;
  }

  // The closeout's page alone on the paper; the report's page comes back after.
  printPage() {
    this.page.textContent = (this.printed ?? []).join('\n');
    this.doc.body.dataset.print = 'closeout';
    this.doc.defaultView.print();
  }
}
