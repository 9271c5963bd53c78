// The Closeout tab in headless chromium against the desktop's command line: a case saved in
// the browser chosen as the budget, the form changed into the actual, the table's rows and the
// drivers' lines in a feeder's words as `varelto-cli closeout` writes them; the keyboard and
// axe-core with the tab shown.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { describe, test } from 'node:test';
import { openPage } from './browser.mjs';
import { loadEngine, repo } from './engine_module.mjs';
import { siteAndBrowser } from './session.mjs';

const engine = await loadEngine();
const usEnglish = engine.texts().usEnglish;
const defaults = engine.inputRows().map((row) => row.defaultPos);

function cli(args) {
  const program = process.env.VARELTO_CLI || path.join(repo, 'build/varelto-cli');
  const run = spawnSync(program, args, { env: { ...process.env, LC_ALL: 'C.UTF-8' }, encoding: 'utf8' });
  assert.ok(!run.error, `${program}: ${run.error}`);
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
}

// "Selling price = ($23.96)" and the line below it, per driver, from the command line's text.
function cliDrivers(text) {
  const lines = text.trimEnd().split('\n');
  const at = lines.indexOf('What explains the difference in net return per head:');
  const drivers = [];
  for (let k = at + 1; k + 1 < lines.length; k += 2) {
    const [caption, amount] = lines[k].split(' = ');
    drivers.push({ caption, amount, spoken: lines[k + 1].trim() });
  }
  return { drivers, total: lines.at(-1) };
}

describe('the engine', () => {
  test('the Closeout view is the command line\'s closeout', () => {
    const budget = engine.encodeCaseRecord('Steers', defaults);
    const actual = defaults.slice();
    const index = (id) => engine.inputRows().findIndex((row) => row.id === id);
    actual[index('SellPrice')] = 7285;
    actual[index('Death')] = 15;
    actual[index('EndWt')] = 1150;
    const view = engine.closeoutView(usEnglish, budget, true, actual, '');
    const want = cliDrivers(cli(['closeout', '--actual-pos', 'SellPrice=7285', '--actual-pos', 'Death=15',
      '--actual-pos', 'EndWt=1150']));
    const byCaption = (a, b) => a.caption.localeCompare(b.caption);
    assert.deepEqual(view.bars.map(({ caption, amount, spoken }) => ({ caption, amount, spoken })).sort(byCaption),
      want.drivers.sort(byCaption));
    assert.equal(`${view.total.caption} = ${view.total.amount}`, want.total);
    // Sorted from the largest gain to the largest loss.
    const money = (t) => Number(t.replace(/[$,)]/g, '').replace('(', '-'));
    const amounts = view.bars.map((b) => money(b.amount));
    assert.deepEqual(amounts, [...amounts].sort((a, b) => b - a));
    assert.equal(view.printed.at(-1), want.total);
    // Nothing chosen, or nothing saved: a sentence alone.
    assert.match(engine.closeoutView(usEnglish, null, true, actual, '').empty, /^Choose the saved case/);
    assert.match(engine.closeoutView(usEnglish, null, false, actual, '').empty, /^No saved cases yet/);
  });
});

const session = siteAndBrowser();

async function enter(page, selector, text) {
  await page.focus(selector);
  await page.$eval(selector, (box) => box.select());
  await page.keyboard.sendCharacter(text);
}

describe('the page', () => {
  test('Closeout: a saved budget beside the form, live, by keyboard, and no axe violation', async () => {
    const page = await openPage(session.chromium.browser, session.server.url, { width: 1366, height: 768 });
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await page.evaluate(() => new Promise((resolve) => {
      const req = indexedDB.open('varelto', 1);
      req.onsuccess = () => {
        const tx = req.result.transaction('records', 'readwrite');
        tx.objectStore('records').clear();
        tx.oncomplete = resolve;
      };
    }));
    await page.click('#files-button');
    await enter(page, '#save-name', 'Hoped');
    await page.click('#save-form button[type="submit"]');
    await page.waitForFunction(() => document.querySelectorAll('#case-table tbody tr').length === 1);

    await page.click('#tab-closeout');
    await page.waitForFunction(() => document.querySelectorAll('#closeout-budget option').length === 2);
    assert.match(await page.$eval('#closeout-status', (p) => p.textContent), /^Choose the saved case/);
    // The keyboard: the budget's drop-down is reached and chosen without a mouse.
    await page.focus('#closeout-budget');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => !document.querySelector('#panel-closeout .closeout-table').closest('[hidden]'));
    assert.match(await page.$eval('#closeout-status', (p) => p.textContent), /^The form holds the budget's own figures/);

    await enter(page, '#budget input[name="SellPrice"]', '72.85');
    const want = cliDrivers(cli(['closeout', '--actual-set', 'SellPrice=72.85']));
    await page.waitForFunction((total) => document.querySelector('.closeout-total')?.textContent === total,
      {}, want.total.replace(' = ', ': '));
    const spoken = await page.$$eval('.closeout-bars li .visually-hidden', (spans) => spans.map((s) => s.textContent));
    assert.deepEqual([...spoken].sort(), want.drivers.map((d) => d.spoken).sort());
    const sellRow = await page.$$eval('.closeout-table tbody tr', (trs) => trs.map((tr) =>
      [...tr.children].map((c) => c.textContent)).find((cells) => cells[0].startsWith('Selling price (')));
    assert.deepEqual(sellRow, ['Selling price ($ per CWT)', '75', '72.85', '-2.15']);

    const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
    await page.evaluate(axeSource);
    const result = await page.evaluate(() => axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
    assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);
    assert.deepEqual(page.consoleErrors, []);
    await page.close();
  });
});
