// The what-if tabs in headless chromium against the desktop's command line for the same cases:
// the limit prices and pen totals (solve, report --head), the sensitivity table (grid), the
// risk table (risk); then the keyboard through the tablist and into each tab, the tabs that
// recompute only while shown, the saved cases side by side, and axe-core with each tab shown.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openPage } from './browser.mjs';
import { loadEngine, repo } from './engine_module.mjs';
import { siteAndBrowser } from './session.mjs';

const engine = await loadEngine();
const inputs = engine.inputRows();
const calc = new engine.Calculator(engine.texts().usEnglish);

// The desktop's command line from the developer build (VARELTO_CLI to use another).
function cli(args) {
  const program = process.env.VARELTO_CLI || path.join(repo, 'build/varelto-cli');
  const run = spawnSync(program, args, { env: { ...process.env, LC_ALL: 'C.UTF-8' }, encoding: 'utf8' });
  assert.ok(!run.error, `${program}: ${run.error}`);
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
}

// The form's inputs typed as shown values, as the command line's --set types them.
const setArgs = (form) => Object.entries(form).flatMap(([id, text]) => ['--set', `${id}=${text}`]);

const session = siteAndBrowser();

// Replaces a box's text in one change, as a paste does.
async function enter(page, selector, text) {
  await page.focus(selector);
  await page.$eval(selector, (box) => box.select());
  if (text === '') await page.keyboard.press('Backspace');
  else await page.keyboard.sendCharacter(text);
}

async function typeForm(page, form) {
  for (const [id, text] of Object.entries(form)) await enter(page, `#budget input[name="${id}"]`, text);
}

const showTab = (page, key) => page.click(`#tab-${key}`);

// The page loaded afresh with nothing remembered (the tests share the browser's storage).
async function reopen(page) {
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]');
}

async function freshPage(options) {
  const page = await openPage(session.chromium.browser, session.server.url, options);
  await reopen(page);
  return page;
}

describe('the figures are the command line\'s', () => {
  let page;
  before(async () => { page = await freshPage(); });
  after(async () => { await page.close(); });

  // "  Selling price, $ per CWT: at least $73.55" -> {"Selling price, $ per CWT": "at least $73.55"}
  const solveLimits = (text) => Object.fromEntries(text.split('\n').filter((l) => l.startsWith('  '))
    .map((l) => l.trim().replace(/\s+/g, ' ').split(/: (.*)/s).slice(0, 2)));

  const targetCases = [
    { form: {}, target: { mode: 'per-head', amount: '', head: '100', equity: '' }, args: [],
      want: ['at most $129.77', 'at most $84.21', 'at least $73.55'] },
    { form: { SellPrice: '80' }, target: { mode: 'roe', amount: '10', head: '120', equity: '50' },
      args: ['--mode', 'roe', '--target', '10', '--equity', '50'] },
    { form: { EndWt: '1200', ADG: '3.5' }, target: { mode: 'pen', amount: '2,000', head: '1,000', equity: '' },
      args: ['--mode', 'pen', '--target', '2,000', '--head', '1000'] },
    { form: {}, target: { mode: 'annual-roe', amount: '-5', head: '7', equity: '' },
      args: ['--mode', 'annual-roe', '--target', '-5', '--equity', '100'] },
  ];
  for (const { form, target, args, want } of targetCases) {
    test(`Targets: limits and pen totals for ${target.mode} ${target.amount || 0} on ${JSON.stringify(form)}`, async () => {
      await reopen(page);
      await typeForm(page, form);
      await showTab(page, 'targets');
      await page.select('#target-mode', target.mode);
      await enter(page, '#target-amount', target.amount);
      await enter(page, '#target-head', target.head);
      // The equity share is asked only for the two returns on equity.
      if (target.mode.endsWith('roe')) await enter(page, '#target-equity', target.equity);
      else assert.ok(await page.$eval('#target-equity', (b) => b.disabled));
      const shown = await page.$$eval('#panel-targets output', (outs) =>
        outs.map((o) => [o.name, o.labels[0].textContent, o.value]));

      const solve = cli(['solve', ...setArgs(form), ...args]);
      const limits = solveLimits(solve.split('Limits, the other inputs held:\n')[1]);
      const limitOutputs = shown.filter(([name]) => name.startsWith('limit-'));
      assert.deepEqual(limitOutputs.map(([name]) => name), ['limit-rationCharge', 'limit-PurchPrice', 'limit-SellPrice']);
      assert.deepEqual(limitOutputs.map(([, caption, text]) => [caption.replace(/\s+/g, ' '), text]), Object.entries(limits));
      if (want) assert.deepEqual(limitOutputs.map(([, , text]) => text), want);
      const words = solve.match(/^Target: (.*)$/m)[1];
      assert.equal(await page.$eval('#panel-targets .target-words', (p) => p.textContent), `For ${words}, the other inputs held:`);
      assert.ok(solve.trimEnd().endsWith(await page.$eval('#panel-targets p.note', (p) => p.textContent)));

      const head = target.head.replace(/,/g, '');
      const onEquity = target.mode.endsWith('roe');
      const equity = onEquity ? ['--equity', target.equity || '100'] : [];
      const [report, returnLines] = cli(['report', ...setArgs(form), '--head', head, ...equity])
        .split(`For a pen of ${head} head:\n`)[1].split(/(?=Return on capital = )/);
      const pen = report.trimEnd().split('\n').map((line) => line.split(' = '));
      assert.deepEqual(shown.filter(([name]) => name.startsWith('pen-')).map(([, caption, text]) => [caption, text]), pen);
      assert.deepEqual(shown.filter(([name]) => name.startsWith('pen-')).map(([name]) => name),
        ['pen-TVC', 'pen-purchCost', 'pen-Gret', 'pen-GretMV', 'pen-capital']);
      // The returns on the money: "Return on capital = 1.98 % for the days on feed, 5.08 % a
      // year simple, 5.16 % a year compounded", and on equity for the two returns on equity.
      const returns = returnLines.trimEnd().split('\n').map((line) =>
        [line.split(' = ')[0], ...line.match(/= (.*) for the days on feed, (.*) a year simple, (.*) a year compounded$/).slice(1)]);
      assert.equal(returns.length, onEquity ? 2 : 1);
      assert.deepEqual(await page.$$eval('#panel-targets .returns-table tbody tr', (rows) =>
        rows.map((row) => [...row.cells].map((cell) => cell.textContent))), returns);
    });
  }

  test('Targets: a refused head count or amount says why and shows no limit', async () => {
    await showTab(page, 'targets');
    await page.select('#target-mode', 'per-head');
    await enter(page, '#target-head', '0');
    await enter(page, '#target-amount', 'abc');
    assert.deepEqual(await page.$eval('#target-problems', (p) => p.textContent.split('\n')), [
      "'0': The head count must be a whole number from 1 to 100,000.",
      "'abc' is not a number: type the target as in 12.5"]);
    assert.deepEqual(await page.$$eval('#panel-targets output[name^="limit-"]', (o) => o.map((x) => x.value)), ['—', '—', '—']);
  });

  // The grid as `varelto-cli grid` writes it: [[text, break-even mark]] by row.
  const gridCells = (text) => text.trimEnd().split('\n').slice(1, -1).map((line) =>
    [...line.trim().split(/\s+/).slice(1).join(' ').matchAll(/(\(?\$[\d,.]+\)?)(\*?)/g)].map((m) => [m[1], m[2] === '*']));
  // "$69.00 per CWT" -> "69.00", "1,100 lbs" -> "1100"
  const headerValue = (h) => h.match(/[\d,.]+/)[0].replace(/,/g, '');
  const sensitivityCases = [
    { form: {}, rows: null, cols: null },
    { form: { PurchPrice: '90', FeedCon: '8' }, rows: ['EndWt', 2], cols: ['SellPrice', 3] },
  ];
  for (const { form, rows, cols } of sensitivityCases) {
    test(`Sensitivity: the cells and break-even marks of grid on ${JSON.stringify(form)}`, async () => {
      await reopen(page);
      await typeForm(page, form);
      await showTab(page, 'sensitivity');
      for (const [axis, choice] of [['rows', rows], ['cols', cols]]) {
        if (!choice) continue;
        await page.select(`#sens-${axis}-input`, String(inputs.findIndex((r) => r.id === choice[0])));
        await page.$eval(`#sens-${axis}-step`, (s, k) => { s.selectedIndex = k; s.dispatchEvent(new Event('change')); }, choice[1]);
      }
      const table = await page.$eval('.sens-table', (t) => ({
        cols: [...t.querySelectorAll('thead th')].slice(1).map((th) => th.textContent),
        rows: [...t.querySelectorAll('tbody th')].map((th) => th.textContent),
        cells: [...t.querySelectorAll('tbody tr')].map((tr) => [...tr.querySelectorAll('td')]
          .map((td) => [td.firstChild.textContent, td.classList.contains('break-even'), td.classList.contains('current')])),
      }));
      const ids = await page.$$eval('#sens-rows-input, #sens-cols-input', (s) => s.map((x) => Number(x.value)));
      const span = (headers) => `${headerValue(headers[0])}:${headerValue(headers.at(-1))}:`
        + `${(Number(headerValue(headers[1])) - Number(headerValue(headers[0]))).toFixed(2)}`;
      const grid = cli(['grid', ...setArgs(form), '--rows', `${inputs[ids[0]].id}=${span(table.rows)}`,
        '--cols', `${inputs[ids[1]].id}=${span(table.cols)}`]);
      assert.equal(table.cells.length, 7);
      assert.deepEqual(table.cells.map((row) => row.map(([text, even]) => [text, even])), gridCells(grid));
      // The case itself, once, where the form's values are.
      const current = table.cells.flatMap((row, r) => row.flatMap(([, , here], c) => (here ? [[r, c]] : [])));
      assert.equal(current.length, 1);
      const formValue = (i) => page.$eval(`#budget input[name="${inputs[ids[i]].id}"]`, (b) => b.value.trim().replace(/,/g, ''));
      assert.equal(Number(headerValue(table.rows[current[0][0]])), Number(await formValue(0)));
      assert.equal(Number(headerValue(table.cols[current[0][1]])), Number(await formValue(1)));
    });
  }

  // `varelto-cli risk`'s text: for each strategy its nine figures.
  function riskFigures(text) {
    const blocks = text.split('Net return per head:\n')[1].split(/\n(?= {2}\S)/);
    return blocks.map((block) => {
      const [head, percentiles, worst] = block.trim().split('\n').map((l) => l.trim());
      const m = head.match(/: on average (.*), a loss (.*) of the time, .* or more (.*)$/);
      const p = [...percentiles.matchAll(/\d+ % (\(?\$[\d,]*\.\d\d\)?)/g)].map((x) => x[1]);
      return [m[2], m[3], m[1], ...p, worst.match(/average (.*)$/)[1]];
    });
  }
  // The page sizes the hedge and the put for the Targets tab's head count (100 until one is
  // typed), as `varelto-cli risk --head N` does.
  const riskCases = [
    { form: {}, fields: {}, args: [] },
    { form: { Death: '1.5' }, fields: { volatility: '20', putStrike: '74', putPremium: '1.80', lrpCoverage: '73', lrpPremium: '1.50', target: '10' },
      args: ['--volatility', '20', '--put', '74:1.80', '--lrp', '73:1.50', '--target', '10'] },
    { form: { SellPrice: '70' }, fields: { futures: '72', basisSd: '2', commission: '0.25' },
      args: ['--futures', '72', '--basis-sd', '2', '--commission', '0.25'] },
    // Feeder Cattle below 1,000 lb, one contract for 37 head; premiums left to their fair value.
    { form: { EndWt: '999' }, head: '37', fields: { volatility: '40', putStrike: '74', lrpCoverage: '73.50' },
      args: ['--volatility', '40', '--put', '74', '--lrp', '73.50'] },
    { form: {}, head: '1,000', fields: {}, args: [] },
  ];
  for (const { form, fields, args, head } of riskCases) {
    const cliArgs = [...setArgs(form), ...args, '--head', (head ?? '100').replace(',', '')];
    test(`Risk: the table of risk ${cliArgs.join(' ')}`, async () => {
      await reopen(page);
      await typeForm(page, form);
      if (head) {
        await showTab(page, 'targets');
        await enter(page, '#target-head', head);
      }
      await showTab(page, 'risk');
      for (const [key, text] of Object.entries(fields)) await enter(page, `#risk-${key}`, text);
      const table = await page.$eval('.risk-table', (t) => ({
        columns: [...t.querySelectorAll('thead th')].map((th) => th.textContent),
        ids: [...t.querySelectorAll('tbody tr')].map((tr) => tr.dataset.strategy),
        cells: [...t.querySelectorAll('tbody tr')].map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent)),
      }));
      const text = cli(['risk', ...cliArgs]);
      assert.deepEqual(table.cells, riskFigures(text));
      const csv = cli(['risk', ...cliArgs, '--format', 'csv']).trimEnd().split('\r\n');
      assert.deepEqual(table.ids, csv.slice(1).map((line) => line.split(',')[0]));
      assert.equal(table.columns.length, csv[0].split(',').length);
      assert.equal(await page.$$eval('#panel-risk svg path.risk-curve', (p) => p.length), table.ids.length);
      // The contracts and any fair premium used, in the command line's words (its lines joined).
      const said = text.split('Net return per head:')[0].split('\n').slice(3).join('\n')
        .replace(/,\n/g, ', ').replace(/under\nthis/g, 'under this').trim().split('\n');
      assert.deepEqual((await page.$eval('.risk-notes', (p) => p.textContent)).split('\n'), said);
      // Beside each premium box given a price, its fair premium, quoted or not (the command line
      // says it for a floor given without its premium).
      const fairArgs = cliArgs.map((a, k) => (['--put', '--lrp'].includes(cliArgs[k - 1]) ? a.split(':')[0] : a));
      const fair = Object.fromEntries([...cli(['risk', ...fairArgs]).matchAll(/^(Put|LRP) at .*: the fair premium, (\S+) per CWT/gm)].map((m) => [m[1], m[2]]));
      assert.equal(await page.$eval('#risk-putPremium-fair', (s) => s.textContent), fair.Put ? `Fair premium ${fair.Put}: what the put pays back on average` : '');
      assert.equal(await page.$eval('#risk-lrpPremium-fair', (s) => s.textContent),
        fair.LRP ? `Fair premium ${fair.LRP}: what LRP pays back on average, before subsidy` : '');
    });
  }

  test('Risk: the chart has round ticks with $0, both axis titles and the loss side shaded; each caption explains itself', async () => {
    await reopen(page);
    await showTab(page, 'risk');
    const chart = await page.$eval('#panel-risk svg.chart', (svg) => ({
      ticks: [...svg.querySelectorAll('.axes text:not(.title)')].map((t) => t.textContent),
      titles: [...svg.querySelectorAll('.axes text.title')].map((t) => t.textContent),
      shaded: svg.querySelector('.loss-side')?.getAttribute('fill'),
      strokes: [...svg.querySelectorAll('path.risk-curve')].map((p) => p.getAttribute('stroke')),
    }));
    assert.ok(chart.ticks.includes('$0.00'), chart.ticks.join(' '));
    assert.deepEqual(chart.titles, ['Net return ($ per head)', 'Chance of at most (%)']);
    assert.ok(chart.shaded);
    assert.equal(new Set(chart.strokes).size, chart.strokes.length);
    const labels = new engine.WhatIf(engine.texts().usEnglish).labels();
    for (const { key, caption, help } of labels.riskFields) {
      await page.click(`#panel-risk button[aria-label="Help: ${caption}"]`);
      assert.deepEqual(await page.$$eval('#message-lines p', (ps) => ps.map((p) => p.textContent)), [help], key);
    }
    assert.equal(labels.riskFields.find((f) => f.key === 'futures').caption, 'Futures price now for the sale month, $ per CWT');
  });
});

describe('tabs', () => {
  test('the keyboard moves through the tablist and into each tab', async () => {
    const page = await freshPage();
    const state = () => page.evaluate(() => ({
      focused: document.activeElement.id,
      selected: [...document.querySelectorAll('[role=tab]')].filter((t) => t.getAttribute('aria-selected') === 'true').map((t) => t.id),
      inTabOrder: [...document.querySelectorAll('[role=tab]')].filter((t) => t.tabIndex === 0).map((t) => t.id),
      shown: [...document.querySelectorAll('[role=tabpanel]')].filter((p) => !p.hidden).map((p) => p.id),
    }));
    await page.focus('#tab-sensitivity');
    for (const [key, tab] of [['ArrowRight', 'breakeven'], ['ArrowRight', 'targets'], ['End', 'risk'],
      ['ArrowRight', 'sensitivity'], ['ArrowLeft', 'risk'], ['Home', 'sensitivity'], ['ArrowLeft', 'risk']]) {
      await page.keyboard.press(key);
      assert.deepEqual(await state(), { focused: `tab-${tab}`, selected: [`tab-${tab}`], inTabOrder: [`tab-${tab}`], shown: [`panel-${tab}`] }, key);
    }
    // Tab goes on to the panel and then to its first control.
    const firstControl = { sensitivity: 'sens-rows-input', breakeven: 'be-input', targets: 'target-mode', risk: 'risk-volatility' };
    for (const [tab, control] of Object.entries(firstControl)) {
      await page.focus(`#tab-${tab}`);
      await page.keyboard.press('Enter');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), `panel-${tab}`);
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), control);
    }
    // A choice made by keyboard changes the tab's figures.
    await showTab(page, 'targets');
    await page.focus('#target-head');
    await page.keyboard.press('End');
    await page.keyboard.type('0');
    assert.equal(await page.$eval('output[name="pen-GretMV"]', (o) => o.value),
      cli(['report', '--head', '1000']).match(/^Net return = (.*)$/m)[1]);
    // The tab shown and the target are remembered.
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.$eval('#tab-targets', (t) => t.getAttribute('aria-selected')), 'true');
    assert.equal(await page.$eval('#target-head', (b) => b.value), '1000');
    await page.close();
  });

  test('a tab recomputes only while shown, and when shown after a change', async () => {
    const page = await freshPage();
    await showTab(page, 'risk');
    const mean = () => page.$eval('.risk-table tbody tr td:nth-of-type(3)', (td) => td.textContent);
    assert.equal(await mean(), '$16.23');
    await showTab(page, 'breakeven');
    await enter(page, '#budget input[name="SellPrice"]', '80');
    const note = await page.$eval('#be-facts p', (p) => p.textContent);
    const positions = inputs.map((row) => row.defaultPos);
    positions[inputs.findIndex((row) => row.id === 'SellPrice')] = 8000;
    const netReturn = calc.computeBudget(positions).texts[engine.outputRows().findIndex((row) => row.id === 'GretMV')].trim();
    assert.ok(note.startsWith(`This case: Selling price at 80, net return ${netReturn}.`), note);
    assert.equal(await mean(), '$16.23'); // hidden: not recomputed
    await showTab(page, 'risk');
    assert.equal(await mean(), netReturn);
    // The Cases tab shown: a keystroke in the form does not read the saved cases again.
    await showTab(page, 'cases');
    await page.evaluate(() => {
      window.storageReads = 0;
      const getAll = IDBObjectStore.prototype.getAll;
      IDBObjectStore.prototype.getAll = function counted(...args) { window.storageReads += 1; return getAll.apply(this, args); };
    });
    await enter(page, '#budget input[name="SellPrice"]', '81');
    assert.equal(await page.evaluate(() => window.storageReads), 0);
    await page.close();
  });

  test('Cases: every saved case side by side, sorted by a column, opened by Enter', async () => {
    const page = await freshPage({ width: 360, height: 800 });
    await page.evaluate(() => new Promise((resolve) => {
      const req = indexedDB.open('varelto', 1);
      req.onsuccess = () => {
        const tx = req.result.transaction('records', 'readwrite');
        tx.objectStore('records').clear();
        tx.oncomplete = resolve;
      };
    }));
    const saved = [['Heifers', { SellPrice: '70' }], ['Steers', { SellPrice: '82', EndWt: '1250' }], ['Light', { BeginWt: '550' }]];
    await page.click('#files-button');
    for (const [k, [name, form]] of saved.entries()) {
      await typeForm(page, form);
      await enter(page, '#save-name', name);
      await page.click('#save-form button[type="submit"]');
      await page.waitForFunction((n) => document.querySelectorAll('#case-table tbody tr').length === n, {}, k + 1);
    }
    await showTab(page, 'cases');
    const rows = () => page.$$eval('.cases-table tbody tr', (trs) => trs.map((tr) =>
      [tr.querySelector('th').textContent, ...[...tr.querySelectorAll('td')].map((td) => td.textContent)]));
    await page.waitForFunction(() => document.querySelectorAll('.cases-table tbody tr').length === 3);
    const records = await page.evaluate(() => new Promise((resolve) => {
      const req = indexedDB.open('varelto', 1);
      req.onsuccess = () => {
        const get = req.result.transaction('records').objectStore('records').getAll();
        get.onsuccess = () => resolve(get.result.map((b) => [...new Uint8Array(b)]));
      };
    }));
    const outIndex = new Map(engine.outputRows().map((r, i) => [r.id, i]));
    const want = records.map((bytes) => {
      const record = engine.decodeCaseRecord(new Uint8Array(bytes));
      const texts = calc.computeBudget(record.positions).texts;
      return [record.shownName, ...['GretMV', 'noDays', 'TVC', 'BESell', 'BEpurch'].map((id) => texts[outIndex.get(id)].trim())];
    });
    assert.deepEqual(await rows(), want);
    const money = (t) => Number(t.replace(/[$,)]/g, '').replace('(', '-'));
    await page.focus('.cases-table thead th:nth-of-type(2) button');
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('.cases-table thead th:nth-of-type(2)', (th) => th.getAttribute('aria-sort')), 'ascending');
    const ascending = (await rows()).map((r) => money(r[1]));
    assert.deepEqual(ascending, [...ascending].sort((a, b) => a - b));
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('.cases-table thead th:nth-of-type(2)', (th) => th.getAttribute('aria-sort')), 'descending');
    assert.deepEqual((await rows()).map((r) => money(r[1])), [...ascending].reverse());
    await page.focus('.cases-table button[aria-label="Open Heifers"]');
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#caselabel', (l) => l.textContent), 'Heifers');
    assert.equal(await page.$eval('#budget input[name="SellPrice"]', (b) => b.value), '70');
    await page.close();
  });

  const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  for (const [width, height] of [[360, 800], [1366, 768]]) {
    test(`no WCAG 2.1 AA violation with each tab shown at ${width}x${height}`, async () => {
      const page = await freshPage({ width, height });
      await page.evaluate(axeSource);
      for (const tab of ['sensitivity', 'breakeven', 'targets', 'cases', 'risk']) {
        await showTab(page, tab);
        if (tab === 'risk') await enter(page, '#risk-putStrike', '74');
        const result = await page.evaluate(() => axe.run(document, {
          runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
        const violations = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
        assert.deepEqual(violations, [], tab);
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), `${tab} scrolls sideways`);
        // A table cut at the box's edge says it scrolls; its caption wraps inside the box.
        const tables = await page.$$eval(`#panel-${tab} .table-scroll`, (boxes) => boxes.filter((b) => b.checkVisibility()).map((box) => {
          const caption = box.querySelector('caption')?.getBoundingClientRect();
          return { cut: box.scrollWidth > box.clientWidth + 1, hint: box.nextElementSibling.checkVisibility(),
            captionInside: !caption || caption.right <= box.getBoundingClientRect().right + 1 };
        }));
        for (const table of tables) {
          assert.equal(table.hint, table.cut, `${tab}: the scroll hint`);
          assert.ok(table.captionInside, `${tab}: the caption runs past the box`);
        }
        if (tab === 'sensitivity' && width === 360) assert.ok(tables.some((t) => t.cut), 'the sensitivity table fits a phone');
      }
      assert.deepEqual(page.consoleErrors, []);
      await page.close();
    });
  }
});
