// The Files section: named cases saved, opened and deleted as on the window's Files panel, by
// the engine's rules (a case whose budget fails is not saved; duplicates allowed; a name opens
// every case of that name in order, so the last one is what shows; a deletion removes the first
// of that name), and the case file exported and imported, as records or as the command line's
// CSV. When the first case is stored, the browser is asked to keep its storage; Files says
// whether it keeps the cases or may clear them, and suggests a varelto.dat as a backup.
import { joinRecords } from './casefile.js';

// A storage error in words a user can act on: the browser's own message otherwise.
export function storageTrouble(error) {
  if (error?.name === 'QuotaExceededError') {
    return 'this browser has no room left for its cases. Export varelto.dat as a backup, then delete cases here or free room in the browser\'s settings.';
  }
  if (error?.name === 'SecurityError' || error?.name === 'InvalidStateError') {
    return 'this browser does not let the page keep cases (private browsing, or site data blocked in its settings).';
  }
  return error?.message || String(error);
}

export class FilesPanel {
  // form: BudgetForm; db: CaseDb; ui: {notice(text), download(name, bytes),
  //                                    casesChanged(): after the saved cases were read afresh}
  constructor(doc, tables, form, db, ui) {
    this.doc = doc;
    this.engine = tables.engine;
    this.form = form;
    this.db = db;
    this.ui = ui;
    this.section = doc.getElementById('files');
    this.toggle = doc.getElementById('files-button');
    this.nameBox = doc.getElementById('save-name');
    this.prompt = doc.getElementById('please-name');
    this.body = doc.querySelector('#case-table tbody');
    this.empty = doc.getElementById('no-cases');
    this.storage = doc.defaultView.navigator.storage;
    this.storageNotice = doc.getElementById('storage-notice');

    this.toggle.addEventListener('click', () => this.guarded(() => this.showOrHide()));
    // Another tab saved, deleted or imported: the list is read again at once.
    db.onOtherTabChange(() => {
      if (this.section.hidden) this.ui.casesChanged();
      else this.guarded(() => this.refresh());
    });
    doc.getElementById('save-form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.guarded(() => this.save());
    });
    this.prompt.addEventListener('click', () => { this.prompt.hidden = true; });
    doc.getElementById('export-dat').addEventListener('click', () => this.guarded(() => this.exportFile()));
    this.problems = doc.getElementById('csv-problems');
    doc.getElementById('export-csv').addEventListener('click', () => this.guarded(() => this.exportCsv()));
    for (const [id, read] of [['import-dat', (file) => this.importFile(file)],
      ['import-csv', (file) => this.importCsv(file)]]) {
      doc.getElementById(id).addEventListener('change', (event) => {
        const file = event.target.files[0];
        event.target.value = '';
        if (file) this.guarded(() => read(file));
      });
    }
  }

  // A storage or file error is said, never swallowed: a case is reported saved only once the
  // browser has stored it.
  // While an action waits for the browser's storage, the section is marked busy.
  async guarded(action) {
    this.section.setAttribute('aria-busy', 'true');
    try {
      await action();
    } catch (error) {
      this.ui.notice(`Nothing was changed: ${storageTrouble(error)}`);
    } finally {
      this.section.removeAttribute('aria-busy');
    }
  }

  async showOrHide() {
    const show = this.section.hidden;
    this.section.hidden = !show;
    this.toggle.setAttribute('aria-expanded', String(show));
    if (show) {
      await this.refresh();
      this.nameBox.focus();
    }
  }

  async refresh() {
    const records = await this.db.records();
    const rows = records.map(({ key, bytes }) => {
      const record = this.engine.decodeCaseRecord(bytes);
      const row = this.doc.createElement('tr');
      const name = this.doc.createElement('th');
      name.scope = 'row';
      name.textContent = record.shownName;
      row.append(name,
        this.actionCell('Open', record, () => this.guarded(() => this.open(record))),
        this.actionCell('Delete', record, () => this.guarded(() => this.remove(record))));
      row.dataset.key = key;
      return row;
    });
    this.body.replaceChildren(...rows);
    this.empty.hidden = rows.length > 0;
    await this.sayKept(rows.length > 0);
    this.ui.casesChanged();
  }

  // Asks the browser, once cases are first stored, not to clear them when it needs room (it may
  // ask the user, or decide by itself).
  async keepCases() {
    if (typeof this.storage?.persist !== 'function') return;
    try {
      await this.storage.persist();
    } catch {
      // refused: Files says so below
    }
  }

  // Whether the browser keeps the cases, said while there are any.
  async sayKept(any) {
    let kept = false;
    try {
      kept = typeof this.storage?.persisted === 'function' && (await this.storage.persisted());
    } catch {
      kept = false;
    }
    this.storageNotice.hidden = !any;
    const text = kept
      ? 'This browser keeps these cases: it will not clear them to make room. Export varelto.dat now and then as a backup.'
      : 'This browser may clear these cases when it runs short of room. Export varelto.dat as a backup.';
    // Said again only when it changes (it is a live region).
    if (this.storageNotice.textContent !== text) this.storageNotice.textContent = text;
  }

  actionCell(word, record, action) {
    const cell = this.doc.createElement('td');
    const button = this.doc.createElement('button');
    button.type = 'button';
    button.textContent = word;
    button.setAttribute('aria-label', `${word} ${record.shownName}`);
    button.addEventListener('click', action);
    cell.append(button);
    return cell;
  }

  // Every case of the name, read afresh, in file order; one that another tab has deleted since
  // the list was read is said to be gone, and the list is read again.
  async open({ name, shownName }) {
    const records = await this.db.records();
    if (!records.some((r) => this.engine.recordHasName(r.bytes, name))) {
      await this.gone(shownName);
      return;
    }
    this.form.openCases(records.map((r) => r.bytes), name);
  }

  async remove({ name, shownName }) {
    if (await this.db.removeFirst((bytes) => this.engine.recordHasName(bytes, name))) await this.refresh();
    else await this.gone(shownName);
  }

  async gone(shownName) {
    await this.refresh();
    this.ui.notice(`'${shownName}' is no longer among the saved cases: it was deleted, perhaps in another tab. Nothing was changed.`);
  }

  async save() {
    const save = this.form.save(this.nameBox.value);
    if (save.outcome === 'askForName') this.prompt.hidden = false;
    if (save.outcome !== 'store') return;
    const first = (await this.db.records()).length === 0;
    await this.db.append([save.record]);
    this.ui.notice(save.notice);
    if (first) await this.keepCases();
    await this.refresh();
  }

  async exportFile() {
    const records = await this.db.records();
    this.ui.download('varelto.dat', joinRecords(records.map((r) => r.bytes)));
  }

  async importFile(file) {
    const { records, trailing } = this.engine.readCaseFile(new Uint8Array(await file.arrayBuffer()));
    const rest = trailing ? ` (the last ${trailing} bytes are no whole case and were left out)` : '';
    await this.appendImported(records, file.name, rest);
  }

  async exportCsv() {
    const records = await this.db.records();
    this.ui.download('varelto.csv', this.engine.exportCsv(records.map((r) => r.bytes), this.form.ranges));
  }

  // The whole file is checked first: one refused value and nothing is appended, every problem
  // listed with its line and column.
  async importCsv(file) {
    const checked = this.engine.importCsv(new Uint8Array(await file.arrayBuffer()), file.name);
    this.showProblems(checked.problems);
    if (checked.problems.length > 0) {
      this.ui.notice(checked.problems[checked.problems.length - 1]);
      return;
    }
    const renamed = checked.notices.length > 0 ? ` ${checked.notices.join(' ')}` : '';
    await this.appendImported(checked.records, file.name, renamed);
  }

  showProblems(lines) {
    this.problems.replaceChildren(...lines.slice(0, -1).map((line) => {
      const item = this.doc.createElement('li');
      item.textContent = line;
      return item;
    }));
    this.problems.hidden = lines.length === 0;
  }

  async appendImported(records, source, rest) {
    await this.db.append(records);
    const cases = records.length === 1 ? '1 case' : `${records.length} cases`;
    this.ui.notice(`${cases} imported from ${source}${rest}`);
    await this.refresh();
  }
}
