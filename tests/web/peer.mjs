// Varelto's page beside a peer web calculator, both served by Debian's nginx with the page's
// configuration (tests/web/nginx.mjs; the peer without Varelto's content security policy), in
// the same headless chromium, measured the same way and in turn, one visit of each then the
// other:
//   first visit (cold: a fresh profile): files and bytes sent, time from navigation to the load
//                event and to the first figure painted;
//   second visit (warm: the same profile, a new tab): the same times;
//   accessibility: axe-core's WCAG 2.1 AA violations at 360x800, and form fields without a name;
//   offline: after one visit, a reload with the network cut still shows the calculator.
// The first figure: for Varelto the default case's net return as painted (Element Timing of
// the figure the built page holds, "first-figure"), else the engine's 'varelto-results' mark;
// for a page that computes in its load handler or before, the load event.
// The peer is PEER_SITE (a folder holding its index.html), by default tests/web/peer: a stand-in
// made to the shape of such pages. Prints a table; fails nothing (a benchmark, not a test).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './browser.mjs';
import { site } from './engine_module.mjs';
import { serveSite } from './nginx.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const peerSite = path.resolve(process.env.PEER_SITE || path.join(here, 'peer'));
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const runs = Number(process.env.RUNS || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const shownAt = () => new Promise((resolve) => {
  const nav = performance.getEntriesByType('navigation')[0];
  const mark = performance.getEntriesByName('varelto-results')[0];
  const paint = performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN;
  const fallback = () => resolve({ load: nav.loadEventEnd, paint, shown: mark ? mark.startTime : nav.loadEventEnd });
  if (!document.querySelector('[elementtiming="first-figure"]') && !PerformanceObserver.supportedEntryTypes.includes('element')) {
    fallback();
    return;
  }
  const timer = setTimeout(fallback, 1000);
  new PerformanceObserver((list) => {
    const figure = list.getEntries().find((e) => e.identifier === 'first-figure');
    if (!figure) return;
    clearTimeout(timer);
    resolve({ load: nav.loadEventEnd, paint, shown: figure.renderTime || figure.loadTime });
  }).observe({ type: 'element', buffered: true });
});

const sent = (after, before) => Object.fromEntries(Object.keys(after).map((k) => [k, after[k] - before[k]]));

async function visit(browser, server) {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 800 });
  await page.goto(server.url, { waitUntil: 'load' });
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true'
    || !document.querySelector('script[type="module"]'));
  // Everything the visit sends: what a service worker fetches to keep included.
  await page.evaluate(() => navigator.serviceWorker?.getRegistration().then((r) => r && navigator.serviceWorker.ready));
  await new Promise((r) => setTimeout(r, 500));
  return { page, times: await page.evaluate(shownAt) };
}

// One cold and one warm visit of a site; on the first run also its accessibility and offline.
async function measure(result, server, first) {
  const chromium = await launch();
  const before = server.stats;
  const cold = await visit(chromium.browser, server);
  const afterCold = server.stats;
  await cold.page.close();
  const warm = await visit(chromium.browser, server);
  result.cold.push({ ...cold.times, ...sent(afterCold, before) });
  result.warm.push({ ...warm.times, ...sent(server.stats, afterCold) });
  if (first) {
    const { page } = warm;
    await page.evaluate(axeSource);
    const found = await page.evaluate(() => axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
    const unnamed = await page.evaluate(() => [...document.querySelectorAll('input, select, textarea')]
      .filter((el) => el.type !== 'hidden' && el.labels.length === 0 && !el.getAttribute('aria-label')
        && !el.getAttribute('aria-labelledby')).length);
    result.accessibility = {
      fields: await page.evaluate(() => document.querySelectorAll('input:not([type=hidden]), select, textarea').length),
      unnamed,
      violations: found.violations.map((v) => `${v.id} (${v.nodes.length})`),
    };
    // Offline: whatever the page kept after one visit, then a reload with the network cut.
    await page.setOfflineMode(true);
    result.offline = await page.reload({ waitUntil: 'load', timeout: 10000 })
      .then(() => page.waitForFunction(() => location.protocol.startsWith('http')
        && document.querySelectorAll('input').length > 0
        && (document.documentElement.dataset.ready === 'true' || !document.querySelector('script[type="module"]')),
      { timeout: 10000 }))
      .then(() => true)
      .catch(() => false);
  }
  await chromium.close();
}

const ours = { name: 'Varelto', cold: [], warm: [] };
const peer = { name: `peer (${path.relative(process.cwd(), peerSite) || '.'})`, cold: [], warm: [] };
const servers = [await serveSite(site), await serveSite(peerSite)];
for (let run = 0; run < runs; ++run) {
  await measure(ours, servers[0], run === 0);
  await measure(peer, servers[1], run === 0);
}
await Promise.all(servers.map((s) => s.close()));

const kB = (n) => (n / 1024).toFixed(1);
const ms = (visits, key) => median(visits.map((x) => x[key])).toFixed(0);
for (const r of [ours, peer]) {
  const v = r.cold[0];
  const w = r.warm[0];
  console.log(`${r.name}:`);
  console.log(`  first visit: ${v.requests} files (${kB(v.bytes)} kB), ${kB(v.gzipBytes)} kB sent by nginx (gzip, headers included)`);
  console.log(`  second visit: ${w.requests} files, ${w.notModified} not modified, ${kB(w.gzipBytes)} kB sent`);
  for (const [what, visits] of [['cold', r.cold], ['warm', r.warm]]) {
    console.log(`  ${what}: navigation to load event: median ${ms(visits, 'load')} ms, to the first paint: `
      + `median ${ms(visits, 'paint')} ms, to the first figure: median ${ms(visits, 'shown')} ms, of ${runs} visits`);
  }
  console.log(`  form fields: ${r.accessibility.fields}, without a label or name: ${r.accessibility.unnamed}`);
  console.log(`  WCAG 2.1 AA violations (axe-core, 360x800): ${r.accessibility.violations.join(', ') || 'none'}`);
  console.log(`  reload offline after one visit: ${r.offline ? 'loads and computes' : 'does not load'}`);
}
// Side by side: each of Varelto's visits against the peer's visit beside it.
for (const what of ['cold', 'warm']) {
  for (const [theirs, key] of [["load event", 'load'], ["first paint", 'paint']]) {
    const ratios = ours[what].map((v, i) => v.shown / peer[what][i][key]);
    console.log(`Varelto's first figure / the peer's ${theirs}, ${what}: median ${median(ratios).toFixed(2)} `
      + `(${ratios.map((x) => x.toFixed(2)).join(', ')})`);
  }
}
