// The page on a slow phone, measured in Debian's headless chromium: the processor 4× slower
// (CDP's CPU throttling), 360x800, the network at 1.6 Mbit/s down, 0.75 up, 150 ms latency for
// the load. Prints, failing nothing (a benchmark, not a test):
//   layout shift: the cumulative layout shift of a cold load, median of RUNS (default 3)
//   keystroke:    from the key going down to the next frame, median of 10 keystrokes in a box
//                 of the form, with each what-if tab shown in turn
// SITE=folder measures another build of the site (an earlier version, for a before and after).
import path from 'node:path';
import { launch } from './browser.mjs';
import { serveSite } from './nginx.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const runs = Number(process.env.RUNS || 3);
const server = await serveSite(process.env.SITE ? path.resolve(process.env.SITE) : undefined);

async function slowPage(chromium, url, waitForReady = true) {
  const page = await chromium.browser.newPage();
  await page.setViewport({ width: 360, height: 800, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
    downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
  await page.evaluateOnNewDocument(() => {
    window.layoutShift = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.layoutShift += entry.value;
    }).observe({ type: 'layout-shift', buffered: true });
  });
  await page.goto(url, { waitUntil: 'load' });
  if (waitForReady) await page.waitForSelector('html[data-ready="true"]', { timeout: 60000 });
  return page;
}

const shifts = [];
for (let run = 0; run < runs; ++run) {
  const chromium = await launch(); // a fresh profile: nothing cached
  const page = await slowPage(chromium, server.url);
  await new Promise((r) => setTimeout(r, 1000));
  shifts.push(await page.evaluate(() => window.layoutShift));
  await chromium.close();
}

const chromium = await launch();
const page = await slowPage(chromium, server.url);
await page.evaluate(() => {
  window.keyTimes = [];
  let down = 0;
  window.addEventListener('keydown', () => { down = performance.now(); }, true);
  document.addEventListener('input', () => {
    requestAnimationFrame(() => window.keyTimes.push(performance.now() - down));
  });
});
async function keystrokes() {
  await page.evaluate(() => { window.keyTimes = []; });
  await page.focus('input[name="SellPrice"]');
  await page.keyboard.press('End');
  for (let i = 0; i < 10; ++i) {
    await page.keyboard.press(i % 2 === 0 ? 'Digit5' : 'Backspace');
    await new Promise((r) => setTimeout(r, 150));
  }
  return page.evaluate(() => window.keyTimes);
}
const keys = {};
for (const tab of ['sensitivity', 'breakeven', 'targets', 'cases', 'risk']) {
  await page.click(`#tab-${tab}`);
  keys[tab] = median(await keystrokes());
}
await chromium.close();
await server.close();

console.log(`slow phone, cumulative layout shift of a cold load: median ${median(shifts).toFixed(3)} of ${runs} (${shifts.map((s) => s.toFixed(3)).join(', ')})`);
for (const [tab, ms] of Object.entries(keys))
  console.log(`slow phone, keystroke to the next frame, ${tab} tab shown: median ${ms.toFixed(1)} ms of 10`);
