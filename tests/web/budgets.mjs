// The web edition's budgets, measured in Debian's headless chromium on this machine:
//   first visit: bytes sent (as gzip -9 would send them), every file the service worker
//                caches included; time from navigation to the default case's results
//   keystroke:   from the key going down to the results rewritten (the input handler done),
//                and to the next frame, median of 20
// Prints a table; fails nothing (these are benchmarks, not tests).
import { launch, openPage, serveSite } from './browser.mjs';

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
  visits.push({ shownAt, ...server.stats });
  await chromium.close();
  server.close();
}

const server = await serveSite();
const chromium = await launch();
const page = await openPage(chromium.browser, server.url, { width: 1366, height: 768 });
await page.evaluate(() => {
  window.keyTimes = [];
  let down = 0;
  window.addEventListener('keydown', () => { down = performance.now(); }, true);
  // Bubbles to the document after the box's own handler has rewritten the results.
  document.addEventListener('input', () => {
    const handled = performance.now();
    requestAnimationFrame(() => window.keyTimes.push({ handled: handled - down, frame: performance.now() - down }));
  });
});
await page.focus('input[name="SellPrice"]');
await page.keyboard.press('End');
for (let i = 0; i < 20; ++i) {
  await page.keyboard.press(i % 2 === 0 ? 'Digit5' : 'Backspace');
  await new Promise((r) => setTimeout(r, 50));
}
const keys = await page.evaluate(() => window.keyTimes);
await chromium.close();
server.close();

const kB = (n) => (n / 1024).toFixed(1);
const first = visits[0];
console.log(`first visit: ${first.requests} files, ${kB(first.bytes)} kB, ${kB(first.gzipBytes)} kB gzip (budget 250 kB)`);
console.log(`default results shown after navigation: median ${median(visits.map((v) => v.shownAt)).toFixed(0)} ms of ${runs} cold visits `
  + `(${visits.map((v) => v.shownAt.toFixed(0)).join(', ')}; budget 1000 ms)`);
console.log(`keystroke to results rewritten: median ${median(keys.map((k) => k.handled)).toFixed(2)} ms, `
  + `to the next frame ${median(keys.map((k) => k.frame)).toFixed(2)} ms, of ${keys.length} (budget 16 ms)`);
