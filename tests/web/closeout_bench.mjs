// The Closeout tab's budgets in Debian's headless chromium (run after web.sh build):
//   one closeout (512 budgets and the tab's texts) in the page's engine, median of 200 calls;
//   a keystroke in the form with the Closeout tab shown and a budget chosen, from the key
//   going down to the results rewritten and to the next frame, median of 20 (budget: 16 ms),
//   beside the same keystrokes with the Sensitivity tab shown, in the same run.
// Prints; fails nothing (a benchmark, not a test).
import { launch, openPage } from './browser.mjs';
import { serveSite } from './nginx.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await serveSite();
const chromium = await launch();
const page = await openPage(chromium.browser, server.url, { width: 1366, height: 768 });
await page.waitForSelector('html[data-ready="true"]');

const perCall = await page.evaluate(async () => {
  const engine = await globalThis.createVarelto();
  const defaults = engine.inputRows().map((row) => row.defaultPos);
  const budget = engine.encodeCaseRecord('Budget', defaults);
  const actual = defaults.map((p, k) => (k === 11 ? p - 215 : k === 3 ? p + 30 : p));
  const locale = engine.texts().usEnglish;
  const times = [];
  for (let i = 0; i < 200; ++i) {
    const start = performance.now();
    engine.closeoutView(locale, budget, true, actual, '');
    times.push(performance.now() - start);
  }
  return times;
});

await page.click('#files-button');
await page.type('#save-name', 'Budget');
await page.click('#save-form button[type="submit"]');
await page.click('#tab-closeout');
await page.waitForFunction(() => document.querySelectorAll('#closeout-budget option').length >= 2);
await page.select('#closeout-budget', '0');
await page.evaluate(() => {
  window.keyTimes = [];
  let down = 0;
  window.addEventListener('keydown', () => { down = performance.now(); }, true);
  document.addEventListener('input', () => {
    const handled = performance.now();
    requestAnimationFrame(() => window.keyTimes.push({ handled: handled - down, frame: performance.now() - down }));
  });
});
// 20 keystrokes into the selling price, typing a digit and taking it back in turn.
async function keystrokes() {
  await page.evaluate(() => { window.keyTimes = []; });
  await page.focus('input[name="SellPrice"]');
  await page.keyboard.press('End');
  for (let i = 0; i < 20; ++i) {
    await page.keyboard.press(i % 2 === 0 ? 'Digit5' : 'Backspace');
    await new Promise((r) => setTimeout(r, 50));
  }
  return page.evaluate(() => window.keyTimes);
}
const keys = await keystrokes();
// The yardstick in the same run: the Sensitivity tab shown, within the budget before.
await page.click('#tab-sensitivity');
const yardstick = await keystrokes();
await chromium.close();
await server.close();

console.log(`one closeout (512 budgets, the tab's texts) in the page's engine: median ${median(perCall).toFixed(3)} ms of 200`);
console.log(`keystroke with the Closeout tab shown: results rewritten ${median(keys.map((k) => k.handled)).toFixed(1)} ms, `
  + `next frame ${median(keys.map((k) => k.frame)).toFixed(1)} ms (median of ${keys.length}; budget 16 ms)`);
console.log(`the same with the Sensitivity tab shown: results rewritten ${median(yardstick.map((k) => k.handled)).toFixed(1)} ms, `
  + `next frame ${median(yardstick.map((k) => k.frame)).toFixed(1)} ms`);
