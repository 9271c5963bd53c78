// The page in headless chromium, as a user drives it: typing and stepping, refusals, cases
// kept in the browser, a desktop case file in and out, the printed report, an offline reload,
// accessibility at phone and laptop size. Screenshots go to $VARELTO_SHOTS (if set).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openPage } from './browser.mjs';
import { importSiteModule, loadEngine, repo } from './engine_module.mjs';
import { siteAndBrowser } from './session.mjs';

const engine = await loadEngine();
const inputs = engine.inputRows();
const outputs = engine.outputRows();
const us = engine.texts().usEnglish;
const calc = new engine.Calculator(us);
const calculator = () => calc;
const index = new Map(inputs.map((row, i) => [row.id, i]));
const defaults = inputs.map((row) => row.defaultPos);
const resultsOf = (positions) => calculator(us).computeBudget(positions).texts;
const withPositions = (changes) => defaults.map((p, i) => changes[inputs[i].id] ?? p);

const session = siteAndBrowser();
// The results the summary strip holds: the net return per head and the two break-even prices.
const STRIP = ['GretMV', 'BESell', 'BEpurch'];

// Scratch folders, removed when the file's tests end, whether they passed or not.
const scratches = [];
const scratch = () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'varelto-web-'));
  scratches.push(dir);
  return dir;
};
after(() => { for (const dir of scratches) rmSync(dir, { recursive: true, force: true }); });

// What axe-core finds against WCAG 2.1 AA in the page as it is.
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
async function violations(page) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
}

// The page's state as a user sees it.
const shown = (page) => page.evaluate(() => ({
  boxes: Object.fromEntries([...document.querySelectorAll('#budget input')].map((b) => [b.name, b.value])),
  results: [...document.querySelectorAll('#results output')].map((o) => o.value),
  message: document.getElementById('message-area').hidden ? null
    : [...document.querySelectorAll('#message-lines p')].map((p) => p.textContent),
  error: document.getElementById('error-box').open ? document.getElementById('error-text').textContent : null,
  caseLabel: document.getElementById('caselabel').textContent,
}));
// Clicks a control of the Files section and waits until its action has finished.
async function filesAction(page, selector) {
  await page.click(selector);
  await page.waitForFunction(() => !document.getElementById('files').hasAttribute('aria-busy'));
}

// Replaces a box's text in one change, as a paste does; '' empties it.
async function enter(page, id, text) {
  await page.focus(`input[name="${id}"]`);
  await page.$eval(`input[name="${id}"]`, (box) => box.select());
  if (text === '') await page.keyboard.press('Backspace');
  else await page.keyboard.sendCharacter(text);
}

// Waits until the page has drawn what the last events did: what the user sees, scrolling that
// follows a resize or the viewport's scroll events included (they come with the next frame).
const drawn = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

async function closeErrorBox(page) {
  await page.click('#error-ok');
  await page.waitForFunction(() => !document.getElementById('error-box').open);
}

describe('the form', () => {
  let page;
  before(async () => { page = await openPage(session.chromium.browser, session.server.url); });
  after(async () => { await page.close(); });

  test('opens on the default case with the desktop texts', async () => {
    const state = await shown(page);
    assert.deepEqual(state.results, resultsOf(defaults));
    assert.deepEqual(state.boxes, Object.fromEntries(inputs.map((row, i) =>
      [row.id, calculator(us).displayText(i, row.defaultPos)])));
    assert.equal(state.caseLabel, 'Default Screen');
    assert.deepEqual(page.consoleErrors, []);
    // Every input and result is labelled by its caption.
    const labels = await page.evaluate(() => [...document.querySelectorAll('#budget input, #results output')]
      .map((el) => [el.name, el.labels[0]?.textContent]));
    assert.deepEqual(labels.map(([id]) => id).sort(), [...inputs, ...outputs].map((r) => r.id).sort());
    for (const [id, caption] of labels)
      assert.equal(caption, [...inputs, ...outputs].find((r) => r.id === id).caption, id);
  });

  test('before its engine runs, the built page shows the default figures, the strip included', async () => {
    const still = await session.chromium.browser.newPage();
    try {
      await still.setJavaScriptEnabled(false);
      await still.goto(session.server.url, { waitUntil: 'load' });
      const built = await still.evaluate(() => ({
        boxes: [...document.querySelectorAll('#budget input')].map((box) => [box.name, box.value, box.labels[0]?.textContent]),
        notReady: [...document.querySelectorAll('.actions button, #budget button')].every((button) => button.disabled),
        caseLabel: document.getElementById('caselabel').textContent,
        rows: [...document.querySelectorAll('#results .result-row')]
          .map((row) => [row.querySelector('.caption').textContent, row.querySelector('output').textContent]),
        strip: [...document.querySelectorAll('#summary output')].map((o) => [o.id, o.textContent]),
      }));
      const texts = resultsOf(defaults);
      assert.deepEqual(built.boxes, inputs.map((row, i) => [row.id, calculator(us).displayText(i, row.defaultPos), row.caption]));
      assert.ok(built.notReady, 'a button that cannot work yet is not disabled');
      assert.equal(built.caseLabel, 'Default Screen');
      assert.deepEqual(built.rows, outputs.map((row, i) => [row.caption, texts[i]]));
      assert.deepEqual(built.strip, STRIP
        .map((id) => [`sum-${id}`, texts[outputs.findIndex((row) => row.id === id)]]));
    } finally {
      await still.close();
    }
  });

  test('a box typed into before the engine runs keeps what was typed, and nothing moves as it loads', async () => {
    const early = await session.chromium.browser.newPage();
    await early.setViewport({ width: 360, height: 800 });
    await early.evaluateOnNewDocument(() => {
      window.layoutShift = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.layoutShift += entry.value;
      }).observe({ type: 'layout-shift', buffered: true });
    });
    // The engine held back until the box has been typed into.
    await early.setRequestInterception(true);
    const held = [];
    early.on('request', (request) => {
      if (request.url().includes('varelto_engine')) held.push(request);
      else request.continue();
    });
    await early.goto(session.server.url, { waitUntil: 'domcontentloaded' });
    await early.click('input[name="BeginWt"]', { count: 3 });
    await early.keyboard.type('650');
    for (const request of held) request.continue();
    early.on('request', (request) => request.continue());
    await early.waitForSelector('html[data-ready="true"]');
    const state = await shown(early);
    assert.equal(state.boxes.BeginWt, '650');
    assert.deepEqual(state.results, resultsOf(withPositions({ BeginWt: 650 })));
    assert.equal(await early.evaluate(() => document.activeElement.name), 'BeginWt');
    assert.ok(await early.evaluate(() => window.layoutShift) < 0.1, 'the page moved while it loaded');
    await early.close();
  });

  test('typing and stepping give the reference texts', async () => {
    // Typed texts from the reference sweep (US settings): each replaces the box's text at once.
    // (An emptied box is the page's own: it stays empty and keeps the last accepted value.)
    const sweep = JSON.parse(readFileSync(path.join(repo, 'build-web/sweep.json'), 'utf8'));
    const typed = sweep.filter((c) => c.expected.status === 0 && c.locale.decimalSeparator === '.'
      && c.ops.length > 0 && c.ops.every(([op, , text]) => op === 'set' && /^[\x20-\x7e]+$/.test(text)));
    assert.ok(typed.length >= 20);
    const prefixes = engine.reportLines('', '', new Array(17).fill(''), new Array(15).fill(''));
    for (const c of typed.slice(0, 40)) {
      await page.reload();
      await page.waitForSelector('html[data-ready="true"]');
      for (const [, id, text] of c.ops) await enter(page, id, text);
      const state = await shown(page);
      const lines = c.expected.stdout.split('\n');
      const want = [28, 31, 32, 33, 34, 35, 38, 39, 42, 43, 44, 45, 46, 49, 50]
        .map((line) => lines[line].slice(prefixes[line].length));
      assert.deepEqual(state.results, want, JSON.stringify(c.ops));
      assert.equal(state.error, null, JSON.stringify(c.ops));
    }
    // Steppers: one step, clamped at the ends, nothing at all at a limit; arrow keys alike.
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await enter(page, 'ADG', '10');
    await page.click('input[name="ADG"] + button');
    await page.keyboard.press('ArrowUp');
    assert.equal((await shown(page)).boxes.ADG, '10');
    await enter(page, 'rationCharge', '5');
    await page.evaluate(() => document.querySelector('input[name="rationCharge"]').previousElementSibling.click());
    const state = await shown(page);
    assert.equal(state.boxes.rationCharge, '0');
    await page.focus('input[name="SellPrice"]');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal((await shown(page)).boxes.SellPrice, '73');
    assert.deepEqual((await shown(page)).results,
      resultsOf(withPositions({ ADG: 100, rationCharge: 0, SellPrice: 7300 })));
  });

  test('typing the web\'s way: an emptied box stays empty, a text that does not read waits beside its box', async () => {
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    const field = (id) => page.$eval(`input[name="${id}"]`, (box) => ({
      value: box.value, invalid: box.getAttribute('aria-invalid'),
      said: document.getElementById(box.getAttribute('aria-describedby').split(' ')[1]).textContent,
    }));
    const status = () => page.$eval('#results-status', (p) => p.textContent);
    // Backspace to empty, then the new value: the window would read "1650" here.
    await page.focus('input[name="BeginWt"]');
    await page.keyboard.press('End');
    for (let k = 0; k < 3; k++) await page.keyboard.press('Backspace');
    let box = await field('BeginWt');
    assert.deepEqual(box, { value: '', invalid: 'true',
      said: 'Beginning (purchase) weight is empty, use a number between 1 and 1000' });
    assert.match(await status(), /^Waiting for Beginning \(purchase\) weight: these figures are for its last accepted value, 7 lbs\.$/);
    assert.equal(await page.$eval('#results', (r) => r.classList.contains('is-waiting')), true);
    await page.keyboard.type('650');
    box = await field('BeginWt');
    assert.deepEqual(box, { value: '650', invalid: null, said: '' });
    assert.equal(await status(), '');
    assert.deepEqual((await shown(page)).results, resultsOf(withPositions({ BeginWt: 650 })));
    // A stray comma: the text stays, the figures keep the last accepted case, no error box.
    await enter(page, 'ADG', '3.2');
    await page.keyboard.type(',');
    let state = await shown(page);
    assert.equal(state.error, null);
    assert.equal(state.message, null);
    assert.deepEqual(state.results, resultsOf(withPositions({ BeginWt: 650, ADG: 32 })));
    assert.deepEqual(await field('ADG'), { value: '3.2,', invalid: 'true',
      said: "'3.2,' is not a valid floating point value, use a number between 0 and 10" });
    // Leaving it: back to the last accepted value, and said.
    await page.keyboard.press('Tab');
    assert.deepEqual(await field('ADG'), { value: '3.2', invalid: null,
      said: "Expected daily weight gain went back to 3.2, the last value it took: '3.2,' is not a valid floating point value, use a number between 0 and 10" });
    assert.equal(await status(), '');
    // Out of range: the Retry wording beside the box; a step moves from the accepted position.
    await enter(page, 'dayYard', '12');
    assert.equal((await field('dayYard')).said, 'Yardage charge is invalid, use a number between $1 and $10.00');
    await page.click('input[name="dayYard"] + button');
    assert.deepEqual(await field('dayYard'), { value: '0.1', invalid: null, said: '' });

    // A budget that fails: no earlier figure reads as current, the failure in words beside them.
    await enter(page, 'BeginWt', '0');
    state = await shown(page);
    assert.equal(state.error, null);
    const failing = calculator(us).computeBudget(withPositions({ BeginWt: 0, ADG: 32, dayYard: 10 }));
    assert.equal(failing.failure, 'Floating point division by zero');
    assert.deepEqual(state.results, failing.texts.map((text, k) => (k < failing.reached ? text : 'not computed')));
    assert.equal(await status(), 'Not computed: Floating point division by zero.');
    const strip = await page.$$eval('#summary output', (all) => all.map((o) => o.value));
    assert.deepEqual(strip, STRIP.map((id) => state.results[outputs.findIndex((row) => row.id === id)]));
    assert.equal(strip[2], 'not computed'); // the purchase break-even, the last step
    await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
    const report = await page.$eval('#report', (r) => r.textContent);
    assert.match(report, /not computed/);
    assert.match(report, /Not computed: Floating point division by zero\.$/);
    await enter(page, 'BeginWt', '700');
    assert.equal(await status(), '');
  });

  test("in the browser's language: German amounts, a decimal comma typed", async () => {
    const { browserLocale } = await importSiteModule('locale.js');
    const german = new engine.Calculator(browserLocale('de-DE', engine.texts()));
    const de = await openPage(session.chromium.browser, session.server.url, { language: 'de-DE' });
    await enter(de, 'ADG', '3,5');
    const state = await shown(de);
    const positions = withPositions({ ADG: 35 });
    assert.deepEqual(state.results, german.computeBudget(positions).texts);
    assert.match(state.results[8], /^\s*840,00 \u20ac$/);
    assert.equal(state.boxes.ProcCharge, '5,25');
    await enter(de, 'ADG', '3.5');
    assert.equal(await de.$eval('#problem-ADG', (p) => p.textContent),
      "'3.5' is not a valid floating point value, use a number between 0 and 10");
    german.delete();
    await de.close();
  });

  test('help texts, Help and About replace what the message area shows', async () => {
    await page.click('button[aria-label="Help: Purchase price, $ per CWT"]');
    assert.deepEqual((await shown(page)).message, [inputs[index.get('PurchPrice')].help]);
    await page.click('#help-button');
    const rangesHelp = new engine.Form(us, () => ({ year: 2024, month: 3, day: 5 })).rangesHelp();
    assert.match(rangesHelp, /\$1,000\.00 per CWT.*next to the About button/);
    assert.deepEqual((await shown(page)).message,
      [engine.texts().pageHelp, '', engine.texts().help, '', rangesHelp]);
    assert.match(engine.texts().pageHelp, /^On this page the help of an input or a result is behind its round "\?" button/);
    // Its OK in sight without scrolling the message, on a phone too.
    await page.setViewport({ width: 360, height: 800 });
    await drawn(page);
    const ok = await page.$eval('#message-ok', (button) => {
      const { top, bottom } = button.getBoundingClientRect();
      return top >= 0 && bottom <= window.innerHeight && document.elementFromPoint(10 + button.getBoundingClientRect().left, (top + bottom) / 2) === button;
    });
    assert.ok(ok, 'the OK of the message area is out of sight');
    await page.setViewport({ width: 1366, height: 768 });
    await page.click('#about-button');
    assert.deepEqual((await shown(page)).message, [...engine.texts().about, '', engine.texts().rangesAbout]);
    await page.click('#message-ok');
    assert.equal((await shown(page)).message, null);
  });
});

describe("today's ranges", () => {
  const accepts = "Today's ranges accept this value: tick Today's ranges next to the About button.";

  test('the switch widens the boxes, is remembered, and a wide case is brought back into range when cleared', async () => {
    const page = await openPage(session.chromium.browser, session.server.url);
    try {
      assert.equal(await page.$eval('#today-ranges', (box) => box.checked), false);
      // Refused as the page refuses while typing: the reason beside the box, no message.
      await enter(page, 'SellPrice', '235');
      assert.equal((await shown(page)).message, null);
      assert.equal(await page.$eval('#problem-SellPrice', (p) => p.textContent),
        `Sell price is invalid, use a number between $0.00 and 150.00. ${accepts}`);

      await page.click('#today-ranges');
      await enter(page, 'SellPrice', '235');
      let state = await shown(page);
      assert.equal(state.message, null);
      assert.deepEqual(state.results, resultsOf(withPositions({ SellPrice: 23500 })));

      // Remembered by the browser: a page opened now takes today's ranges, and a link of
      // today's prices comes in whole.
      const again = await openPage(session.chromium.browser,
        engine.caseLink(session.server.url, 'Winter pen', withPositions({ SellPrice: 23500, EndWt: 1550 })));
      assert.equal(await again.$eval('#today-ranges', (box) => box.checked), true);
      await again.waitForFunction(() => document.getElementById('caselabel').textContent === 'Winter pen');
      assert.equal((await shown(again)).boxes.EndWt, '1550');
      // Cleared: the case is shown again within the default ranges, and what moved is told.
      await again.click('#today-ranges');
      state = await shown(again);
      assert.equal(state.boxes.SellPrice, '150');
      assert.equal(state.boxes.EndWt, '1500');
      assert.deepEqual(state.message, [
        'Brought into the default ranges: Ending (sell) weight (was 1550), Selling price (was 235).',
        "Today's ranges keep these values: tick Today's ranges next to the About button."]);
      assert.equal(await again.evaluate(() => localStorage.getItem('varelto.ranges')), 'default');
      await again.close();
    } finally {
      await page.evaluate(() => localStorage.removeItem('varelto.ranges'));
      await page.close();
    }
  });
});

describe('cases in the browser', () => {
  let page;
  let downloads;
  before(async () => {
    page = await openPage(session.chromium.browser, session.server.url);
    downloads = scratch();
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  });
  after(async () => {
    await page.close();
    rmSync(downloads, { recursive: true, force: true });
  });

  const names = () => page.$$eval('#case-table tbody th', (cells) => cells.map((c) => c.textContent));
  async function save(name) {
    await page.$eval('#save-name', (box) => { box.value = ''; });
    if (name !== '') await page.type('#save-name', name);
    await filesAction(page, '#save-form button[type="submit"]');
  }
  async function exported(name = 'varelto.dat', button = '#export-dat') {
    for (const f of readdirSync(downloads)) rmSync(path.join(downloads, f));
    await page.click(button);
    const file = path.join(downloads, name);
    for (let i = 0; i < 100 && !readdirSync(downloads).includes(name); ++i)
      await new Promise((r) => setTimeout(r, 50));
    return readFileSync(file);
  }

  test('saved, reopened after a reload, deleted; duplicates kept, the last of a name shown', async () => {
    await page.click('#files-button');
    await save('');
    assert.equal(await page.$eval('#please-name', (b) => b.hidden), false);
    await page.click('#please-name');
    await enter(page, 'SellPrice', '80');
    await save('Steers');
    await enter(page, 'SellPrice', '90');
    await save('Heifers');
    await enter(page, 'SellPrice', '95');
    await save('Steers');
    await page.waitForFunction(() => document.querySelectorAll('#case-table tbody tr').length === 3);

    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await page.click('#files-button');
    await page.waitForFunction(() => document.querySelectorAll('#case-table tbody tr').length === 3);
    assert.deepEqual(await names(), ['Steers', 'Heifers', 'Steers']);
    await filesAction(page, 'button[aria-label="Open Heifers"]');
    let state = await shown(page);
    assert.equal(state.caseLabel, 'Heifers');
    assert.equal(state.boxes.SellPrice, '90');
    assert.deepEqual(state.results, resultsOf(withPositions({ SellPrice: 9000 })));
    await filesAction(page, 'button[aria-label="Open Steers"]');
    assert.equal((await shown(page)).boxes.SellPrice, '95');

    await filesAction(page, 'button[aria-label="Delete Steers"]');
    await page.waitForFunction(() => document.querySelectorAll('#case-table tbody tr').length === 2);
    assert.deepEqual(await names(), ['Heifers', 'Steers']);
    await filesAction(page, 'button[aria-label="Open Steers"]');
    assert.equal((await shown(page)).boxes.SellPrice, '95');
    // Deleting the case on screen leaves the screen as it is.
    await filesAction(page, 'button[aria-label="Delete Steers"]');
    await page.waitForFunction(() => document.querySelectorAll('#case-table tbody tr').length === 1);
    await filesAction(page, 'button[aria-label="Delete Heifers"]');
    await page.waitForFunction(() => document.querySelectorAll('#case-table tbody tr').length === 0);
    assert.equal((await shown(page)).caseLabel, 'Steers');
  });

  test('a case whose budget fails is not saved, as the window and the command line refuse it', async () => {
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await enter(page, 'BeginWt', '0');
    assert.equal((await shown(page)).error, null); // said beside the results while typing
    await filesAction(page, '#files-button');
    const notice = await page.$eval('#files-notice', (n) => n.textContent);
    await save('failing case');
    assert.equal((await shown(page)).error, 'Floating point division by zero.');
    await closeErrorBox(page);
    assert.equal(await page.$eval('#files-notice', (n) => n.textContent), notice);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await filesAction(page, '#files-button');
    assert.ok(!(await names()).includes('failing case'));
    // Once the budget computes, the same name is saved.
    await enter(page, 'BeginWt', '700');
    await save('failing case');
    assert.equal(await page.$eval('#files-notice', (n) => n.textContent), "Saved 'failing case'");
    assert.deepEqual(await names(), ['failing case']);
    await filesAction(page, 'button[aria-label="Delete failing case"]');
  });

  test('a desktop varelto.dat is imported and exported byte for byte', async () => {
    // Records as the desktop and older programs leave them: a name of 30 bytes, Windows-1252
    // letters, a length byte above 30, a non-zero filler and bytes after the name, positions
    // outside their ranges, and the duplicate name.
    const record = (nameBytes, positions, { length = nameBytes.length, filler = 0, tail = 0 } = {}) => {
      const bytes = Buffer.alloc(100, 0);
      bytes[0] = length;
      nameBytes.copy(bytes, 1);
      for (let at = 1 + nameBytes.length; at < 31; ++at) bytes[at] = tail;
      bytes[31] = filler;
      positions.forEach((p, i) => bytes.writeInt32LE(p, 32 + 4 * i));
      return bytes;
    };
    const file = Buffer.concat([
      record(Buffer.from('Fall calves'), defaults),
      record(Buffer.from('Gro\xdfe F\xe4rsen \x80', 'latin1'), withPositions({ SellPrice: 8800 })),
      record(Buffer.from('A'.repeat(30)), withPositions({ Misc: -5, EndWt: 99999 }), { length: 200, filler: 7 }),
      record(Buffer.from('Fall calves'), withPositions({ ADG: 35 }), { tail: 0x41 }),
    ]);
    const dir = scratch();
    const source = path.join(dir, 'varelto.dat');
    writeFileSync(source, file);
    const picker = await page.$('#import-dat');
    await picker.uploadFile(source);
    await page.waitForFunction(() => document.querySelectorAll('#case-table tbody tr').length === 4);
    assert.equal(await page.$eval('#files-notice', (p) => p.textContent), '4 cases imported from varelto.dat');
    assert.deepEqual(await names(), ['Fall calves', 'Große Färsen €', 'A'.repeat(30), 'Fall calves']);
    assert.deepEqual(await exported(), file);

    // Opened, a case's positions are brought into their ranges.
    await filesAction(page, `button[aria-label="Open ${'A'.repeat(30)}"]`);
    const state = await shown(page);
    assert.equal(state.boxes.Misc, '0');
    assert.equal(state.boxes.EndWt, '1500');
    // A case saved here is the record the desktop writes, appended at the end.
    await save('Gro\u00dfe F\u00e4rsen \u20ac');
    await page.waitForFunction(() => document.querySelectorAll('#case-table tbody tr').length === 5);
    const positions = defaults.map((p, i) => engine.clampPosition(i, withPositions({ Misc: -5, EndWt: 99999 })[i]));
    assert.deepEqual(await exported(),
      Buffer.concat([file, Buffer.from(engine.encodeCaseRecord('Gro\u00dfe F\u00e4rsen \u20ac', positions))]));
    // A file that ends inside a record: the whole records come in, and the notice says so.
    writeFileSync(source, file.subarray(0, 250));
    await picker.uploadFile(source);
    await page.waitForFunction(() => document.querySelectorAll('#case-table tbody tr').length === 7);
    assert.match(await page.$eval('#files-notice', (p) => p.textContent), /^2 cases imported .* last 50 bytes/);
    // All-zero records at the end, as a power loss leaves an append, are no cases (as on the
    // desktop).
    writeFileSync(source, Buffer.concat([file.subarray(0, 100), Buffer.alloc(200)]));
    await picker.uploadFile(source);
    await page.waitForFunction(() => document.querySelectorAll('#case-table tbody tr').length === 8);
    assert.equal(await page.$eval('#files-notice', (p) => p.textContent), '1 case imported from varelto.dat');
    rmSync(dir, { recursive: true, force: true });
  });

  // The desktop's command line from the developer build (VARELTO_CLI to use another), in a
  // UTF-8 locale (the page's CSV is UTF-8), in the folder `dir`.
  const cli = (dir, args) => {
    const program = process.env.VARELTO_CLI || path.join(repo, 'build/varelto-cli');
    const run = spawnSync(program, args, { cwd: dir, env: { ...process.env, LC_ALL: 'C.UTF-8' } });
    assert.ok(!run.error, `${program}: ${run.error}`);
    return run;
  };
  const rows = () => page.$$eval('#case-table tbody tr', (r) => r.length);

  test("the command line's CSV: exported byte for byte, imported as the desktop imports it", async () => {
    // The cases left by the test above: Windows-1252 names, a length byte above 30, positions
    // outside their ranges.
    const dir = scratch();
    const dat = await exported();
    assert.ok(dat.length >= 400);
    const desktopDat = path.join(dir, 'desktop.dat');
    writeFileSync(desktopDat, dat);
    const desktopCsv = cli(dir, ['export', '--format', 'csv', '--file', 'desktop.dat']).stdout;
    assert.deepEqual(await exported('varelto.csv', '#export-csv'), desktopCsv);

    // The desktop's CSV with one more row whose name the case file cannot hold as it stands.
    const lines = desktopCsv.toString('utf8').split('\r\n');
    assert.match(lines[1], /^[^",]+,/);
    const csv = path.join(dir, 'cases.csv');
    writeFileSync(csv, `${desktopCsv}${lines[1].replace(/^[^,]+/, '\u03a9mega')}\r\n`);
    const before = await rows();
    await (await page.$('#import-csv')).uploadFile(csv);
    const added = lines.length - 1;
    await page.waitForFunction((n) => document.querySelectorAll('#case-table tbody tr').length === n, {}, before + added);
    const fresh = path.join(dir, 'fresh.dat');
    const imported = cli(dir, ['import', 'cases.csv', '--file', 'fresh.dat']);
    assert.equal(imported.status, 0, imported.stderr.toString());
    const expected = readFileSync(fresh);
    assert.equal(expected.length, added * 100);
    assert.deepEqual((await exported()).subarray(-expected.length), expected);
    const notice = await page.$eval('#files-notice', (p) => p.textContent);
    assert.equal(notice, `${added} cases imported from cases.csv ${imported.stderr.toString().trim()}`);
    assert.match(notice, /line \d+: Saved as '\?mega'/);

    // One refused value anywhere and nothing comes in; the problems are the command line's.
    const bad = [...lines];
    bad[1] = bad[1].replace(/^([^,]+),[^,]*/, '$1,abc');
    bad[2] = bad[2].replace(/^([^,]+),[^,]*/, '$1,');
    writeFileSync(csv, bad.join('\r\n'));
    const refused = cli(dir, ['import', 'cases.csv', '--file', 'fresh.dat']);
    assert.equal(refused.status, 2);
    const problems = refused.stderr.toString().trimEnd().split('\n');
    assert.ok(problems.length >= 3, problems.join('\n'));
    const count = await rows();
    await (await page.$('#import-csv')).uploadFile(csv);
    await page.waitForFunction(() => !document.getElementById('csv-problems').hidden);
    assert.deepEqual(await page.$$eval('#csv-problems li', (items) => items.map((li) => li.textContent)),
      problems.slice(0, -1));
    assert.equal(await page.$eval('#files-notice', (p) => p.textContent), problems.at(-1));
    assert.equal(await rows(), count);
    assert.deepEqual(readFileSync(fresh), expected);
    rmSync(dir, { recursive: true, force: true });
  });
});

describe('print, offline, accessibility', () => {
  test('the printed page holds the 51 report lines on one page', async () => {
    const page = await openPage(session.chromium.browser, session.server.url);
    await enter(page, 'Interest', '12.00'); // the position stays, the box keeps the typed text
    const dir = scratch();
    const pdf = path.join(dir, 'report.pdf');
    await page.pdf({ path: pdf, format: 'Letter' });
    const a4 = path.join(dir, 'report-a4.pdf');
    await page.pdf({ path: a4, format: 'A4' });
    for (const file of [pdf, a4])
      assert.match(execFileSync('pdfinfo', [file]).toString(), /^Pages:\s+1$/m, file);
    const text = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
    // Text taken back out of a PDF keeps words, not the width of blanks: compare the words.
    const words = (lines) => lines.map((l) => l.trim().replace(/\s+/g, ' ')).filter((l) => l !== '');
    const state = await shown(page);
    const date = await page.$eval('#datelabel', (l) => l.textContent);
    const want = engine.reportLines('Default Screen', date, inputs.map((r) => state.boxes[r.id]), state.results);
    assert.equal(want.length, 51);
    assert.ok(want.includes('Interest rate, %, = 12.00'));
    assert.deepEqual(words(text.replace(/\f/g, '').split('\n')), words(want));
    rmSync(dir, { recursive: true, force: true });
    await page.close();
  });

  test('after one visit the page loads and computes offline', async () => {
    const page = await openPage(session.chromium.browser, session.server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
    // The browser finds nothing that keeps it from offering to install the page.
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await enter(page, 'EndWt', '1200');
    assert.deepEqual((await shown(page)).results, resultsOf(withPositions({ EndWt: 1200 })));
    await page.setOfflineMode(false);
    await page.close();
  });

  test('everything is reached with the Tab key and shows its focus', async () => {
    const page = await openPage(session.chromium.browser, session.server.url);
    await page.click('#files-button');
    await page.type('#save-name', 'Keyboard');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#case-table tbody tr');
    await page.focus('#files-button');
    const reached = new Map();
    for (let i = 0; i < 300; ++i) {
      const focused = await page.evaluate(() => {
        const el = document.activeElement;
        if (el === document.body) return { key: 'the end', outline: true };
        const seen = el.dataset.tabSeen === 'yes';
        el.dataset.tabSeen = 'yes';
        const style = getComputedStyle(el);
        return { key: el.id || el.getAttribute('aria-label') || el.textContent, seen,
          outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
      });
      if (focused.seen || (focused.key === 'the end' && reached.has('the end'))) break;
      reached.set(focused.key, focused.outline);
      await page.keyboard.press('Tab');
    }
    const keys = [...reached.keys()];
    for (const want of ['files-button', 'share-button', 'print-button', 'help-button', 'about-button', 'in-rationCharge',
      'in-Misc', 'Help: Gross Returns Minus Costs', 'save-name', 'Open Keyboard', 'Delete Keyboard',
      'export-dat', 'import-dat'])
      assert.ok(keys.includes(want), `${want} is not reached by Tab: ${keys.join(' | ')}`);
    assert.deepEqual(keys.filter((key) => !reached.get(key)), [], 'no visible focus');
    await page.close();
  });

  for (const [width, height, name] of [[360, 800, 'phone'], [1366, 768, 'laptop']]) {
    test(`no WCAG 2.1 AA violation at ${width}x${height}, no sideways scrolling`, async () => {
      const page = await openPage(session.chromium.browser, session.server.url, { width, height });
      // Everything shown at once: the Files section with a case, the message area.
      await page.click('#files-button');
      await page.type('#save-name', 'Spring steers');
      await page.click('#save-form button[type="submit"]');
      await page.waitForSelector('#case-table tbody tr');
      await page.click('#help-button');
      // The notice Share leaves (copied, or the link to copy by hand).
      await page.click('#share-button');
      await page.waitForSelector('#notice:not([hidden])');
      assert.deepEqual(await violations(page), []);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
      // A budget that fails, a box left that went back, a box that does not read.
      await enter(page, 'BeginWt', '0');
      await enter(page, 'Misc', '2x');
      await page.keyboard.press('Tab');
      await enter(page, 'ADG', '75,');
      await drawn(page);
      assert.deepEqual(await violations(page), []);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
      if (process.env.VARELTO_SHOTS) {
        mkdirSync(process.env.VARELTO_SHOTS, { recursive: true });
        await page.click('#message-ok');
        await page.click('#notice-ok');
        await page.click('#files-button');
        await page.screenshot({ path: path.join(process.env.VARELTO_SHOTS, `varelto-web-${name}.png`), fullPage: name === 'phone' });
      }
      await page.close();
    });
  }
});

describe('a case as a link', () => {
  // Names as the desktop stores them: Windows-1252 letters, quotes, blanks kept, the characters
  // an address gives a meaning to, a single blank.
  const names = ['Große Färsen €', '"Q" it\'s', '  two  blanks ', 'A#B%C&D?x=1', ' '];
  let dir;
  before(() => { dir = scratch(); });
  after(() => rmSync(dir, { recursive: true, force: true }));
  const cli = (args) => {
    const program = process.env.VARELTO_CLI || path.join(repo, 'build/varelto-cli');
    const run = spawnSync(program, args, { cwd: dir, env: { ...process.env, LC_ALL: 'C.UTF-8' }, encoding: 'utf8' });
    assert.ok(!run.error, `${program}: ${run.error}`);
    return run;
  };
  const report = (args) => {
    const run = cli(['report', '--date', '2026-03-01', ...args]);
    assert.equal(run.status, 0, run.stderr);
    return run.stdout;
  };
  // A page whose Share takes the link as the browser's share sheet would; where `share` is
  // false the browser has no share sheet, and `clipboard` false refuses the clipboard too.
  async function sharingPage(url, { share = true, clipboard = true } = {}) {
    const page = await session.chromium.browser.newPage();
    await page.evaluateOnNewDocument((withShare, withClipboard) => {
      window.sharedLinks = [];
      Object.defineProperty(Navigator.prototype, 'share', {
        configurable: true,
        value: withShare ? async (data) => { window.sharedLinks.push(['share', data.url]); } : undefined,
      });
      Object.defineProperty(Navigator.prototype, 'clipboard', {
        configurable: true,
        get: () => ({ writeText: async (text) => {
          if (!withClipboard) throw new DOMException('Write permission denied.', 'NotAllowedError');
          window.sharedLinks.push(['clipboard', text]);
        } }),
      });
    }, share, clipboard);
    page.consoleErrors = [];
    page.on('pageerror', (error) => page.consoleErrors.push(error.message));
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForSelector('html[data-ready="true"]');
    return page;
  }
  const notice = (page) => page.$eval('#notice', (n) => (n.hidden ? null : n.querySelector('#notice-text').textContent));

  const storedNames = async () => {
    const page = await openPage(session.chromium.browser, session.server.url);
    await filesAction(page, '#files-button');
    const stored = await page.$$eval('#case-table tbody th', (cells) => cells.map((c) => c.textContent));
    await page.close();
    return stored;
  };

  test('command line -> page -> command line, names included', async () => {
    const before = await storedNames();
    for (const [k, name] of names.entries()) {
      const saved = cli(['save', name, '--pos', `SellPrice=${7000 + 100 * k}`, '--pos', 'Death=25']);
      assert.equal(saved.status, 0, saved.stderr);
      const link = cli(['link', '--case', name, '--base', session.server.url]);
      assert.equal(link.status, 0, link.stderr);
      const given = link.stdout.trim();
      const page = await sharingPage(given);
      const state = await shown(page);
      assert.equal(state.caseLabel, name);
      const lines = report(['--case', name]).split('\n');
      const prefixes = engine.reportLines('', '', new Array(17).fill(''), new Array(15).fill(''));
      assert.deepEqual(state.results, [28, 31, 32, 33, 34, 35, 38, 39, 42, 43, 44, 45, 46, 49, 50]
        .map((line) => lines[line].slice(prefixes[line].length)), name);
      assert.equal(await notice(page), `'${name}' is shown as the link holds it: not saved until you save it.`);
      await page.click('#share-button');
      await page.waitForFunction(() => window.sharedLinks.length === 1);
      const [[how, shared]] = await page.evaluate(() => window.sharedLinks);
      assert.equal(how, 'share');
      assert.equal(shared, given);
      assert.equal(report(['--link', shared]), report(['--case', name]));
      assert.deepEqual(page.consoleErrors, []);
      await page.close();
    }
    // Nothing was saved in the browser.
    assert.deepEqual(await storedNames(), before);
  });

  test('without a share sheet the clipboard, else the link to copy', async () => {
    let page = await sharingPage(session.server.url, { share: false });
    await enter(page, 'SellPrice', '77.5');
    await page.click('#share-button');
    await page.waitForFunction(() => window.sharedLinks.length === 1);
    const [[how, copied]] = await page.evaluate(() => window.sharedLinks);
    assert.equal(how, 'clipboard');
    assert.match(await notice(page), /^The link to 'Default Screen' is copied to the clipboard/);
    assert.equal(report(['--link', copied]), report(['--set', 'SellPrice=77.5']));
    await page.close();

    page = await sharingPage(session.server.url, { share: false, clipboard: false });
    await page.focus('#share-button');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#notice-link-row:not([hidden])');
    const box = await page.evaluate(() => ({ value: document.getElementById('notice-link').value,
      focused: document.activeElement.id, selected: getSelection().toString() || document.activeElement.selectionEnd }));
    assert.equal(box.value, cli(['link', '--base', session.server.url]).stdout.trim());
    assert.equal(box.focused, 'notice-link');
    assert.match(await notice(page), /^Copy this link to 'Default Screen'/);
    await page.click('#notice-ok');
    assert.equal(await notice(page), null);
    await page.close();
  });

  test('a damaged or foreign link is refused and changes nothing, on arrival and when it changes', async () => {
    const good = cli(['link', '--pos', 'ADG=35']).stdout.trim();
    const refused = [
      [`${good.slice(0, -4)}`, /^This link was not opened, nothing was changed: the link is damaged: /],
      // ADG=35 with one digit changed: another case, refused by the link's check.
      [good.replace('.35.', '.36.'), /^This link was not opened, nothing was changed: the link is damaged: what it holds does not match its check/],
      [good.replace(/^v2\./, 'v9.'), /^This link was not opened, nothing was changed: the link was made by another version/],
      ['#section-2', /^This link was not opened, nothing was changed: the link holds no case/],
    ];
    for (const [fragment, message] of refused) {
      const page = await openPage(session.chromium.browser, `${session.server.url}#${fragment.replace(/^#/, '')}`);
      const state = await shown(page);
      assert.match(state.error, message);
      assert.deepEqual(state.results, resultsOf(defaults));
      assert.equal(state.caseLabel, 'Default Screen');
      await closeErrorBox(page);
      await page.close();
    }
    // While the page is open: a good link shows its case; a damaged one leaves it.
    const page = await openPage(session.chromium.browser, session.server.url);
    await page.evaluate((hash) => { location.hash = hash; }, good);
    await page.waitForFunction(() => document.querySelector('input[name="ADG"]').value === '3.5');
    assert.deepEqual((await shown(page)).results, resultsOf(withPositions({ ADG: 35 })));
    await page.evaluate((hash) => { location.hash = hash; }, refused[0][0]);
    await page.waitForFunction(() => document.getElementById('error-box').open);
    const state = await shown(page);
    assert.match(state.error, refused[0][1]);
    assert.deepEqual(state.results, resultsOf(withPositions({ ADG: 35 })));
    assert.deepEqual(state.boxes.ADG, '3.5');
    await closeErrorBox(page);
    await page.close();
  });

  test('a link made before links carried a check opens, saying so; an empty name is said the same way', async () => {
    const good = cli(['link', '--pos', 'ADG=35']).stdout.trim();
    const unchecked = `v1${good.slice(2, good.lastIndexOf('.'))}`;
    let page = await openPage(session.chromium.browser, `${session.server.url}#${unchecked}`);
    assert.equal((await shown(page)).error, null);
    assert.deepEqual((await shown(page)).results, resultsOf(withPositions({ ADG: 35 })));
    assert.equal(await notice(page), "'Default Screen' is shown as the link holds it: not saved until you save it. "
      + 'This link was made before links carried a check: a character changed in it could not be told. '
      + 'Share the case again for a link with a check.');
    await page.close();
    const unnamed = cli(['link', '--link', good.replace(/^v2\.[^.]*\./, 'v1..').replace(/\.[0-9a-f]{8}$/, ''),
      '--base', session.server.url]).stdout.trim();
    page = await sharingPage(unnamed, { share: false });
    assert.equal((await shown(page)).caseLabel, '');
    assert.equal(await notice(page), 'The case without a name is shown as the link holds it: not saved until you save it.');
    await page.click('#share-button');
    await page.waitForFunction(() => window.sharedLinks.length === 1);
    assert.match(await notice(page), /^The link to the case without a name is copied to the clipboard/);
    assert.equal((await page.evaluate(() => window.sharedLinks))[0][1], unnamed);
    await page.close();
  });
});

describe('the answer in view while typing', () => {
  // The keyboard up on a phone: with interactive-widget=resizes-content the page is resized to
  // what is left above it. Zoomed in, the visible part of the page (the visual viewport) is
  // smaller than the page's viewport and panned over it, as under a keyboard that does not
  // resize the page; only its height is held (the user zoomed in on part of the width).
  const sizes = [[360, 800, 'phone'], [360, 420, 'phone, keyboard up'], [360, 800, 'phone, zoomed in', 2],
    [1366, 768, 'laptop']];
  for (const [width, height, name, zoom = 1] of sizes) {
    test(`${name}: the net return and the break-even prices stay in view, above the box typed into`, async () => {
      const page = await openPage(session.chromium.browser, session.server.url, { width, height });
      await page.click('#tab-targets');
      await page.click('#files-button');
      if (zoom !== 1) await (await page.createCDPSession()).send('Emulation.setPageScaleFactor', { pageScaleFactor: zoom });
      const boxes = await page.$$eval('input[type=text]:not([disabled]):not([readonly])', (all) =>
        all.filter((b) => b.checkVisibility()).map((b) => b.id));
      for (const id of ['in-rationCharge', 'in-Misc', 'target-head', 'save-name']) assert.ok(boxes.includes(id), id);
      let panned = 0;
      for (const id of boxes) {
        await page.focus(`#${id}`);
        const before = await page.$eval(`#${id}`, (b) => b.value);
        // A digit typed at the end and taken back: two changes, two recalculations.
        await page.keyboard.press('End');
        await page.keyboard.type('1');
        await page.keyboard.press('Backspace');
        await drawn(page);
        const seen = await page.evaluate((boxId, wholeWidth, stripIds) => {
          const box = document.getElementById(boxId);
          const view = window.visualViewport;
          const inView = (r) => r.top >= view.offsetTop && r.bottom <= view.offsetTop + view.height
            && (!wholeWidth || (r.left >= view.offsetLeft && r.right <= view.offsetLeft + view.width));
          const strip = document.getElementById('summary').getBoundingClientRect();
          const at = box.getBoundingClientRect();
          return {
            focused: document.activeElement === box,
            value: box.value,
            figures: stripIds.map((f) => [document.getElementById(`sum-${f}`).value,
              document.getElementById(`out-${f}`).value, inView(document.getElementById(`sum-${f}`).getBoundingClientRect())]),
            boxInView: inView(at),
            overlap: at.top < strip.bottom && at.bottom > strip.top,
            panned: view.offsetTop > 0,
          };
        }, id, zoom === 1, STRIP);
        assert.ok(seen.focused, id);
        assert.equal(seen.value, before, id);
        for (const [strip, form, inView] of seen.figures) {
          assert.equal(strip, form, id);
          assert.notEqual(strip, '', id);
          assert.ok(inView, `${id}: a figure of the strip is out of view`);
        }
        assert.ok(seen.boxInView, `${id} is out of view`);
        assert.ok(!seen.overlap, `${id} lies under the strip`);
        if (seen.panned) panned += 1;
      }
      // Zoomed in, most boxes are reached by panning the visible part down the page.
      if (zoom !== 1) assert.ok(panned > boxes.length / 2, `${panned} of ${boxes.length}`);
      assert.equal((await shown(page)).error, null);
      await page.close();
    });
  }

  for (const [width, height] of [[360, 800], [1366, 768]]) {
    test(`${width}x${height}: a refused text's reason comes up beside the box typed into, in view`, async () => {
      const page = await openPage(session.chromium.browser, session.server.url, { width, height });
      for (const id of ['Misc', 'HaulS', 'ProcCharge']) {
        await enter(page, id, '100000');
        await drawn(page);
        const seen = await page.evaluate((name) => {
          const { top, bottom } = document.querySelector(`input[name="${name}"]`).getBoundingClientRect();
          const reason = document.getElementById(`problem-${name}`).getBoundingClientRect();
          return { reason: document.getElementById(`problem-${name}`).textContent, reasonBottom: reason.bottom,
            box: { top, bottom }, viewBottom: window.visualViewport.height,
            stripBottom: document.getElementById('summary').getBoundingClientRect().bottom };
        }, id);
        assert.match(seen.reason, /is invalid, use a number between/, id);
        assert.ok(seen.reasonBottom <= seen.viewBottom, `${id}: its reason is below the screen`);
        assert.ok(seen.box.top >= seen.stripBottom, `${id} lies under the strip`);
        await page.keyboard.press('Tab');
      }
      await page.close();
    });
  }
});

describe('tabs that agree, storage trouble in words', () => {
  test('a case saved or deleted in one tab shows in the other at once; an action on a case gone says so', async () => {
    const context = await session.chromium.browser.createBrowserContext();
    const open = async () => {
      const tab = await context.newPage();
      await tab.goto(session.server.url, { waitUntil: 'load' });
      await tab.waitForSelector('html[data-ready="true"]');
      await tab.click('#files-button');
      return tab;
    };
    const [one, two] = [await open(), await open()];
    // Keys go to the tab in front.
    const typeInto = async (tab, name) => {
      await tab.bringToFront();
      await tab.$eval('#save-name', (box) => { box.value = ''; });
      await tab.type('#save-name', name);
      await filesAction(tab, '#save-form button[type="submit"]');
    };
    const listed = (tab) => tab.$$eval('#case-table tbody th', (cells) => cells.map((c) => c.textContent));
    await two.click('#tab-cases');
    await typeInto(one, 'Heifers');
    await two.waitForFunction(() => document.querySelectorAll('#case-table tbody th').length === 1);
    assert.deepEqual(await listed(two), ['Heifers']);
    await two.waitForFunction(() => [...document.querySelectorAll('.cases-table tbody th')]
      .some((cell) => cell.textContent.includes('Heifers')));
    // Removed behind the page's back (no word from the other tab): Open and Delete say so.
    const clearQuietly = () => one.evaluate(() => new Promise((done) => {
      indexedDB.open('varelto').onsuccess = (event) => {
        const tx = event.target.result.transaction('records', 'readwrite');
        tx.objectStore('records').clear();
        tx.oncomplete = done;
      };
    }));
    await clearQuietly();
    for (const action of ['Open', 'Delete']) {
      await two.bringToFront();
      await filesAction(two, `#case-table button[aria-label="${action} Heifers"]`);
      assert.equal(await two.$eval('#files-notice', (n) => n.textContent),
        "'Heifers' is no longer among the saved cases: it was deleted, perhaps in another tab. Nothing was changed.");
      assert.deepEqual(await listed(two), []);
      if (action === 'Open') {
        await typeInto(one, 'Heifers');
        await two.waitForFunction(() => document.querySelectorAll('#case-table tbody th').length === 1);
        await clearQuietly();
      }
    }
    assert.equal((await shown(two)).caseLabel, 'Default Screen');
    await context.close();
  });

  test('storage denied or full is said where the user looks', async () => {
    const context = await session.chromium.browser.createBrowserContext();
    const denied = await context.newPage();
    await denied.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = () => { throw new DOMException('The user denied permission.', 'SecurityError'); };
    });
    await denied.goto(session.server.url, { waitUntil: 'load' });
    await denied.waitForSelector('html[data-ready="true"]');
    const files = await denied.$eval('#files-button', (button) => ({
      disabled: button.disabled, background: getComputedStyle(button).backgroundColor,
      said: document.getElementById(button.getAttribute('aria-describedby'))?.textContent,
      visible: document.getElementById('files-unavailable').checkVisibility(),
    }));
    assert.deepEqual(files, { disabled: true, background: 'rgb(242, 244, 247)', visible: true,
      said: 'Files: cases cannot be kept in this browser: this browser does not let the page keep cases (private browsing, or site data blocked in its settings).' });
    for (const [width, height] of [[360, 800], [1366, 768]]) {
      await denied.setViewport({ width, height });
      assert.deepEqual(await violations(denied), [], `${width}x${height}`);
    }
    const full = await context.newPage();
    await full.evaluateOnNewDocument(() => {
      IDBObjectStore.prototype.add = () => { throw new DOMException('Quota exceeded.', 'QuotaExceededError'); };
    });
    await full.goto(session.server.url, { waitUntil: 'load' });
    await full.waitForSelector('html[data-ready="true"]');
    await full.click('#files-button');
    await full.type('#save-name', 'Steers');
    await filesAction(full, '#save-form button[type="submit"]');
    assert.equal(await full.$eval('#files-notice', (n) => n.textContent),
      "Nothing was changed: this browser has no room left for its cases. Export varelto.dat as a backup, then delete cases here or free room in the browser's settings.");
    await context.close();
  });
});

describe('cases that last in the browser', () => {
  for (const kept of [true, false]) {
    test(`the first case saved asks to keep the storage; the browser ${kept ? 'keeps' : 'may clear'} them`, async () => {
      // A fresh browser context: no case saved yet.
      const context = await session.chromium.browser.createBrowserContext();
      const page = await context.newPage();
      await page.evaluateOnNewDocument((answer) => {
        window.persistCalls = 0;
        let persisted = false;
        Object.defineProperty(StorageManager.prototype, 'persist', { configurable: true,
          value: async () => { window.persistCalls += 1; persisted = answer; return answer; } });
        Object.defineProperty(StorageManager.prototype, 'persisted', { configurable: true,
          value: async () => persisted });
      }, kept);
      await page.goto(session.server.url, { waitUntil: 'load' });
      await page.waitForSelector('html[data-ready="true"]');
      await page.click('#files-button');
      assert.equal(await page.$eval('#storage-notice', (p) => p.hidden), true);
      for (const name of ['First', 'Second']) {
        await page.type('#save-name', name);
        await filesAction(page, '#save-form button[type="submit"]');
        await page.$eval('#save-name', (box) => { box.value = ''; });
      }
      assert.equal(await page.evaluate(() => window.persistCalls), 1);
      const said = await page.$eval('#storage-notice', (p) => (p.hidden ? null : p.textContent));
      assert.match(said, kept ? /^This browser keeps these cases/ : /^This browser may clear these cases/);
      assert.match(said, /Export varelto\.dat .*as a backup\.$/);
      await context.close();
    });
  }
});
