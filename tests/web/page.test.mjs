// The page in headless chromium, as a user drives it: typing and stepping, refusals, cases
// kept in the browser, a desktop case file in and out, the printed report, an offline reload,
// accessibility at phone and laptop size. Screenshots go to $VARELTO_SHOTS (if set).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, openPage, serveSite } from './browser.mjs';
import { loadEngine, repo } from './engine_module.mjs';

const engine = await loadEngine();
const inputs = engine.inputRows();
const outputs = engine.outputRows();
const us = engine.texts().usEnglish;
const index = new Map(inputs.map((row, i) => [row.id, i]));
const defaults = inputs.map((row) => row.defaultPos);
const resultsOf = (positions) => engine.computeBudget(positions, us).texts;
const withPositions = (changes) => defaults.map((p, i) => changes[inputs[i].id] ?? p);

let server;
let chromium;
before(async () => {
  server = await serveSite();
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
  server?.close();
});

const scratch = () => mkdtempSync(path.join(tmpdir(), 'varelto-web-'));

// The page's state as a user sees it.
const shown = (page) => page.evaluate(() => ({
  boxes: Object.fromEntries([...document.querySelectorAll('#budget input')].map((b) => [b.name, b.value])),
  results: [...document.querySelectorAll('#results output')].map((o) => o.value),
  message: document.getElementById('message-area').hidden ? null
    : [...document.querySelectorAll('#message-lines p')].map((p) => p.textContent),
  error: document.getElementById('error-box').open ? document.getElementById('error-text').textContent : null,
  caseLabel: document.getElementById('caselabel').textContent,
}));
const resultsById = (results) => Object.fromEntries(outputs.map((o, i) => [o.id, results[i]]));

// Replaces a box's text in one change, as a paste does; '' empties it.
async function enter(page, id, text) {
  await page.focus(`input[name="${id}"]`);
  await page.$eval(`input[name="${id}"]`, (box) => box.select());
  if (text === '') await page.keyboard.press('Backspace');
  else await page.keyboard.sendCharacter(text);
}

async function closeErrorBox(page) {
  await page.click('#error-ok');
  await page.waitForFunction(() => !document.getElementById('error-box').open);
}

describe('the form', () => {
  let page;
  before(async () => { page = await openPage(chromium.browser, server.url); });
  after(async () => { await page.close(); });

  test('opens on the default case with the desktop texts', async () => {
    const state = await shown(page);
    assert.deepEqual(state.results, resultsOf(defaults));
    assert.deepEqual(state.boxes, Object.fromEntries(inputs.map((row, i) =>
      [row.id, engine.displayText(i, row.defaultPos, us)])));
    assert.equal(state.caseLabel, 'Default Screen');
    // Every input and result is labelled by its caption.
    const labels = await page.evaluate(() => [...document.querySelectorAll('#budget input, #results output')]
      .map((el) => [el.name, el.labels[0]?.textContent]));
    assert.deepEqual(labels.map(([id]) => id).sort(), [...inputs, ...outputs].map((r) => r.id).sort());
    for (const [id, caption] of labels)
      assert.equal(caption, [...inputs, ...outputs].find((r) => r.id === id).caption, id);
  });

  test('typing and stepping give the reference texts', async () => {
    // Typed texts from the reference sweep (US settings): each replaces the box's text at once.
    const sweep = JSON.parse(readFileSync(path.join(repo, 'build-web/sweep.json'), 'utf8'));
    const typed = sweep.filter((c) => c.expected.status === 0 && c.locale.decimalSeparator === '.'
      && c.ops.length > 0 && c.ops.every(([op, , text]) => op === 'set' && /^[\x20-\x7e]*$/.test(text)));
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

  test('refusals: the message area, the error box, and the emptied box', async () => {
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    const before = (await shown(page)).results;
    await enter(page, 'dayYard', '12');
    let state = await shown(page);
    assert.deepEqual(state.message, ['Retry', '', 'Yardage charge is invalid', 'use a number between $1 and $10.00']);
    assert.equal(state.boxes.dayYard, '12');
    assert.deepEqual(state.results, before);
    // A valid entry anywhere hides it; a step moves from the old position.
    await page.click('input[name="dayYard"] + button');
    state = await shown(page);
    assert.equal(state.message, null);
    assert.equal(state.boxes.dayYard, '0.1');

    const errors = [
      ['ADG', 'abc', "'abc' is not a valid floating point value."],
      ['BeginWt', '700.5', "'700.5' is not a valid integer value."],
      ['Misc', '1e400', 'Floating point overflow.'],
      ['Vet', '-', "'-' is not a valid floating point value."],
      ['BeginWt', '0', 'Floating point division by zero.'],
    ];
    for (const [id, text, message] of errors) {
      await enter(page, id, text);
      state = await shown(page);
      assert.equal(state.error, message, `${id} ${text}`);
      assert.equal(state.boxes[id], text);
      await closeErrorBox(page);
      // The focus goes back to the box.
      assert.equal(await page.evaluate(() => document.activeElement.name), id);
    }
    await enter(page, 'BeginWt', '');
    await enter(page, 'ADG', '');
    state = await shown(page);
    assert.equal(state.boxes.BeginWt, '1');
    assert.equal(state.boxes.ADG, '0.1');
    assert.deepEqual(state.results, resultsOf(withPositions({ BeginWt: 1, ADG: 1, dayYard: 10 })));
  });

  test('help texts, Help and About replace what the message area shows', async () => {
    await page.click('button[aria-label="Help: Purchase price, $ per CWT"]');
    assert.deepEqual((await shown(page)).message, [inputs[index.get('PurchPrice')].help]);
    await page.click('#help-button');
    assert.deepEqual((await shown(page)).message, [engine.texts().help]);
    await page.click('#about-button');
    assert.deepEqual((await shown(page)).message, engine.texts().about);
    await page.click('#message-ok');
    assert.equal((await shown(page)).message, null);
  });
});
