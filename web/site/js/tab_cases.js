// Cases: every case saved in this browser side by side with the results cases are compared
// by, sortable by any column (its title is a button; aria-sort says the order), a case's name
// a button that opens it in the form.
import { el, scrollBox } from './dom.js';

export class CasesTab {
  constructor(doc, panel, context) {
    this.doc = doc;
    this.context = context;
    this.sort = { column: -1, ascending: true }; // -1: in the order saved
    this.rows = [];
    this.table = el(doc, 'table', { className: 'cases-table' });
    const columns = [{ heading: 'Name' }, ...context.labels.caseColumns];
    this.heads = columns.map((c, k) => {
      const button = el(doc, 'button', { type: 'button', className: 'sort' },
        [c.heading, ...(c.unit ? [el(doc, 'br'), el(doc, 'span', { className: 'unit', textContent: c.unit })] : [])]);
      button.addEventListener('click', () => this.sortBy(k));
      return el(doc, 'th', { scope: 'col' }, [button]);
    });
    this.body = el(doc, 'tbody');
    this.table.append(el(doc, 'caption', { textContent: 'Saved cases side by side' }),
      el(doc, 'thead', {}, [el(doc, 'tr', {}, this.heads)]), this.body);
    this.status = el(doc, 'p', { className: 'note' });
    this.status.setAttribute('role', 'status');
    panel.append(scrollBox(doc, this.table, 'Saved cases'), this.status);
  }

  async update() {
    if (!this.context.db) {
      this.status.textContent = 'Cases cannot be kept in this browser.';
      return;
    }
    let records;
    try {
      records = await this.context.db.records();
    } catch (error) {
      this.status.textContent = `The saved cases cannot be read: ${error?.message || error}`;
      return;
    }
    const engine = this.context.tables.engine;
    this.rows = records.map(({ bytes }, order) => ({
      order, bytes, summary: this.context.whatIf.caseSummary(bytes), record: engine.decodeCaseRecord(bytes),
    }));
    this.render();
    this.status.textContent = this.rows.length === 0 ? 'No saved cases yet.'
      : `${this.rows.length} ${this.rows.length === 1 ? 'case' : 'cases'}. Click a name to open it in the form; click a column's title to sort by it.`;
  }

  sortBy(column) {
    this.sort = { column, ascending: this.sort.column === column ? !this.sort.ascending : true };
    this.render();
  }

  render() {
    const { column, ascending } = this.sort;
    const key = (row) => (column === 0 ? { figure: null, name: row.summary.name }
      : { figure: row.summary.figures[column - 1].value });
    const rows = column < 0 ? this.rows
      : this.context.whatIf.caseOrder(this.rows.map(key), ascending).map((k) => this.rows[k]);
    this.heads.forEach((th, k) => {
      if (k === column) th.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
      else th.removeAttribute('aria-sort');
    });
    this.body.replaceChildren(...rows.map((row) => {
      const open = el(this.doc, 'button', { type: 'button', className: 'open-case', textContent: row.summary.name });
      open.setAttribute('aria-label', `Open ${row.summary.name}`);
      open.addEventListener('click', () => this.context.openCase(row.record));
      const name = el(this.doc, 'th', { scope: 'row' }, [open]);
      if (row.summary.failure) name.title = `${row.summary.name}: ${row.summary.failure}`;
      return el(this.doc, 'tr', {}, [name,
        ...row.summary.figures.map((f) => el(this.doc, 'td', { textContent: f.text || '—' }))]);
    }));
  }
}
