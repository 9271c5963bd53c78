// The web edition's budgets, measured in Debian's headless chromium on this machine, the page
// served by Debian's nginx with its own configuration (tests/web/nginx.mjs):
//   first visit: bytes nginx sent (gzip -9, headers included), what the service worker
//                fetches to keep included; time from navigation to the first figure painted
//                (the built page's default results) and to the engine's own results
//   keystroke:   from the key going down to the results rewritten (the input handler done,
//                the what-if tab shown recomputed), and to the next frame, median of 20, with
//                each tab shown
//   risk:        a keystroke in a box of the Risk tab until its figures are rewritten
// Prints a table; fails nothing (these are benchmarks, not tests).
import { launch, openPage } from './browser.mjs';
import { serveSite } from './nginx.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const runs = Number(process.env.RUNS || 5);

const visits = [];
for (let run = 0; run < runs; ++run) {
  const server = await serveSite();
  const chromium = await launch(); // a fresh profile: nothing cached
  const page = await openPage(chromium.browser, server.url, { width: 360, height: 800 });
  await page.evaluate(() => navigator.serviceWorker.ready);
  await new Promise((r) => setTimeout(r, 500)); // the worker's caching finishes
  const shownAt = await page.evaluate(() => performance.getEntriesByName('varelto-results')[0].startTime);
  // The built page's figures, unless the engine replaced them before they were painted.
  const paintedAt = await page.evaluate((engineAt) => new Promise((resolve) => {
    setTimeout(() => resolve(engineAt), 1000);
    new PerformanceObserver((list) => resolve(list.getEntries()[0].renderTime))
      .observe({ type: 'element', buffered: true });
  }), shownAt);
  visits.push({ shownAt, paintedAt, ...server.stats });
  await chromium.close();
  await server.close();
}

const server = await serveSite();
const chromium = await launch();
const page = await openPage(chromium.browser, server.url, { width: 1366, height: 768 });
await page.evaluate(() => {
  window.keyTimes = [];
  let down = 0;
  window.addEventListener('keydown', () => { down = performance.now(); }, true);
  // Bubbles to the document after the box's own handler has rewritten the results (and the
  // what-if tab shown has recomputed).
  document.addEventListener('input', () => {
    const handled = performance.now();
    requestAnimationFrame(() => window.keyTimes.push({ handled: handled - down, frame: performance.now() - down }));
  });
});
// 20 keystrokes into a box, typing a digit and taking it back in turn.
async function keystrokes(selector, digit) {
  await page.evaluate(() => { window.keyTimes = []; });
  await page.focus(selector);
  await page.keyboard.press('End');
  for (let i = 0; i < 20; ++i) {
    await page.keyboard.press(i % 2 === 0 ? digit : 'Backspace');
    await new Promise((r) => setTimeout(r, 50));
  }
  return page.evaluate(() => window.keyTimes);
}
const keys = {};
for (const tab of ['sensitivity', 'breakeven', 'targets', 'cases', 'risk']) {
  await page.click(`#tab-${tab}`);
  keys[tab] = await keystrokes('input[name="SellPrice"]', 'Digit5');
}
// The risk figures: a keystroke in one of the Risk tab's boxes recomputes every strategy
// (with a put and LRP, four), their table and the chart.
await page.click('#tab-risk');
for (const [box, text] of [['#risk-putStrike', '74'], ['#risk-putPremium', '1.8'], ['#risk-lrpCoverage', '73'], ['#risk-lrpPremium', '1.5']])
  await page.type(box, text);
const riskKeys = await keystrokes('#risk-volatility', 'Digit1');
await chromium.close();
await server.close();

const kB = (n) => (n / 1024).toFixed(1);
const first = visits[0];
console.log(`first visit: ${first.requests} files (${kB(first.bytes)} kB), ${first.notModified} not modified, `
  + `${kB(first.gzipBytes)} kB sent by nginx (gzip, headers included; budget 250 kB)`);
console.log(`default results painted (built into the page) after navigation: median ${median(visits.map((v) => v.paintedAt)).toFixed(0)} ms of ${runs} cold visits`);
console.log(`default results shown after navigation: median ${median(visits.map((v) => v.shownAt)).toFixed(0)} ms of ${runs} cold visits `
  + `(${visits.map((v) => v.shownAt.toFixed(0)).join(', ')}; budget 1000 ms)`);
const keyLine = (times) => `median ${median(times.map((k) => k.handled)).toFixed(2)} ms, `
  + `to the next frame ${median(times.map((k) => k.frame)).toFixed(2)} ms, of ${times.length}`;
for (const [tab, times] of Object.entries(keys))
  console.log(`keystroke to results rewritten, ${tab} tab shown: ${keyLine(times)} (budget 16 ms)`);
console.log(`risk figures (table and chart, four strategies) after a keystroke: ${keyLine(riskKeys)} (budget 50 ms)`);
