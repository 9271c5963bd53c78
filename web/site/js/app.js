// The page: loads the engine, lays out the form for the browser's language, applies the
// default case (in place of the default results the built page shows until then), or the case
// of the link it was opened with, and wires the summary strip, the message area, the notice, the
// error box, Files, Share, Print, Help and About; the what-if tabs load after.
import { CaseDb } from './casedb.js';
import { kept } from './dom.js';
import { loadEngine } from './engine.js';
import { FilesPanel, storageTrouble } from './files.js';
import { BudgetForm } from './form.js';
import { browserLocale } from './locale.js';
import { writeReport } from './report.js';
import { CaseLinks } from './share.js';
import { SummaryStrip } from './summary.js';

const doc = document;
const byId = (id) => doc.getElementById(id);

// The message area: "Retry" messages, help texts, the About text. Replaces what it held.
const messages = {
  area: byId('message-area'),
  show(lines) {
    byId('message-lines').replaceChildren(...lines.map((line) => {
      const p = doc.createElement('p');
      p.textContent = line;
      return p;
    }));
    this.area.hidden = false;
  },
  hide() {
    this.area.hidden = true;
  },
};
byId('message-ok').addEventListener('click', () => messages.hide());

// The notice: what Share did, a link opened; with a link to copy by hand where the browser
// could neither share it nor copy it.
const pageNotice = {
  area: byId('notice'),
  show(text, link = '') {
    this.area.hidden = false;
    byId('notice-text').textContent = text;
    const box = byId('notice-link');
    byId('notice-link-row').hidden = link === '';
    box.value = link;
    if (link !== '') {
      box.focus();
      box.select();
    }
  },
};
byId('notice-ok').addEventListener('click', () => { pageNotice.area.hidden = true; });

// The error box: one message at a time; messages that come while it is open wait their turn.
const errors = {
  dialog: byId('error-box'),
  waiting: [],
  returnFocus: null,
  show(text) {
    if (this.dialog.open) {
      this.waiting.push(text);
      return;
    }
    this.returnFocus = doc.activeElement;
    byId('error-text').textContent = text;
    this.dialog.showModal();
  },
};
errors.dialog.addEventListener('close', () => {
  if (errors.waiting.length > 0) {
    const next = errors.waiting.shift();
    byId('error-text').textContent = next;
    errors.dialog.showModal();
    return;
  }
  errors.returnFocus?.focus?.();
});

function today() {
  const now = new Date();
  return { year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() };
}

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = doc.createElement('a');
  link.href = url;
  link.download = name;
  doc.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// The built page's figures are painted before anything else runs: the engine and the form wait
// for that first paint (or a moment, where the browser reports no paints or the page is hidden),
// so that nothing competes with it.
function firstPaint(longest = 200) {
  return new Promise((resolve) => {
    let observer = null;
    const done = () => {
      observer?.disconnect();
      resolve();
    };
    setTimeout(done, longest);
    if (!PerformanceObserver.supportedEntryTypes?.includes('paint')) return;
    observer = new PerformanceObserver((list) => {
      if (list.getEntriesByName('first-contentful-paint').length > 0) done();
    });
    observer.observe({ type: 'paint', buffered: true });
  });
}

async function start() {
  await firstPaint();
  const tables = await loadEngine();
  const locale = browserLocale(navigator.language, tables.texts);
  const caseLabel = byId('caselabel');
  const dateLabel = byId('datelabel');
  const report = byId('report');
  let form = null;
  let whatIf = null;
  const summary = new SummaryStrip(window, byId('summary'), tables.outputIndex, messages.area);
  // The printed report is written when the page is printed, not on every change.
  const refreshReport = () => writeReport(report, tables.engine, {
    caseLabel: caseLabel.textContent, dateLabel: dateLabel.textContent,
    inputs: form.inputTexts(), results: form.resultTexts(), failure: form.failure,
  });
  window.addEventListener('beforeprint', refreshReport);
  form = new BudgetForm(tables, locale, {
    messages, errors, today,
    dateLabel: (text) => { dateLabel.textContent = text; },
    caseLabel: (text) => { caseLabel.textContent = text; },
    status: (waiting, failure) => {
      const said = [failure, waiting].filter((text) => text !== '').join(' ');
      for (const status of [byId('results-status'), byId('summary-status')]) {
        if (status.textContent !== said) status.textContent = said;
      }
      byId('results').classList.toggle('is-waiting', waiting !== '');
      byId('summary').classList.toggle('is-waiting', waiting !== '');
    },
    changed: () => {
      summary.update(form.resultTexts());
      whatIf?.caseChanged(form.positions);
    },
  });
  for (const figure of doc.querySelectorAll('[data-prerendered]')) figure.remove();
  form.build(byId('budget'), byId('results'));

  form.showCase(tables.texts.defaultCaseName, tables.inputs.map((row) => row.defaultPos));
  // Today's ranges, remembered by the browser: taken before a link opens, so that a case of
  // today's prices comes in whole.
  const todayRanges = byId('today-ranges');
  let ranges = kept.get('ranges', 'default');
  if (ranges !== 'default') ranges = form.setRanges(ranges);
  todayRanges.checked = ranges === 'today';
  todayRanges.addEventListener('change', () => {
    ranges = form.setRanges(todayRanges.checked ? 'today' : 'default');
    kept.set('ranges', ranges);
    whatIf?.setRanges(ranges);
  });
  todayRanges.disabled = false;
  form.typeEarly();
  const links = new CaseLinks(window, tables.engine, form, {
    notice: (text, link) => pageNotice.show(text, link),
    error: (text) => errors.show(text),
  });
  links.open(location.hash);
  window.addEventListener('hashchange', () => links.open(location.hash));
  byId('share-button').addEventListener('click', () => links.share());
  byId('share-button').disabled = false;
  performance.mark('varelto-results');

  let db = null;
  const notice = byId('files-notice');
  try {
    db = await CaseDb.open();
  } catch (error) {
    // Said beside the button that cannot work, not inside the panel it would open.
    const why = byId('files-unavailable');
    why.textContent = `Files: cases cannot be kept in this browser: ${storageTrouble(error)}`;
    why.hidden = false;
    byId('files-button').disabled = true;
    byId('files-button').setAttribute('aria-describedby', why.id);
  }
  const { WhatIfTabs } = await import('./whatif.js');
  whatIf = new WhatIfTabs(byId('whatif'), {
    tables, locale, form, db,
    openCase: (record) => form.showCase(record.shownName, record.positions),
  });
  whatIf.setRanges(ranges);
  whatIf.caseChanged(form.positions);

  // The page's own help first: it says where the help of each caption is on the page.
  byId('help-button').addEventListener('click', () => messages.show(
    [tables.texts.pageHelp, '', tables.texts.help, '', form.state.rangesHelp()]));
  byId('about-button').addEventListener('click', () => messages.show(
    [...tables.texts.about, '', tables.texts.rangesAbout]));
  byId('print-button').addEventListener('click', () => {
    messages.hide();
    refreshReport();
    window.print();
  });
  for (const id of ['help-button', 'about-button', 'print-button']) byId(id).disabled = false;

  if (db) {
    byId('files-button').disabled = false;
    new FilesPanel(doc, tables, form, db, {
      notice: (text) => { notice.textContent = text; },
      download,
      casesChanged: () => whatIf.casesChanged(),
    });
  }
  doc.documentElement.dataset.ready = 'true';
}

// The offline copy that could not be kept is said in the notice: the page still works online.
function offlineTrouble(reason) {
  pageNotice.show(`This page could not be kept for use offline: ${reason} It works while online.`);
}

// The service worker (it caches every file for offline use) is registered once the results
// show, so that its downloads do not delay them.
start().then(() => {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('sw.js').then((registration) => {
    const worker = registration.installing;
    worker?.addEventListener('statechange', () => {
      if (worker.state === 'redundant' && !registration.active) {
        offlineTrouble('the browser could not store its files (it may be short of room).');
      }
    });
  }).catch((error) => offlineTrouble(`${storageTrouble(error)}`));
}).catch((error) => {
  byId('budget').textContent = `The calculator could not start: ${error.message}`;
  throw error;
});
