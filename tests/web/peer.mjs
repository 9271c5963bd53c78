// Varelto's page beside a peer web calculator, on the same local server code and in the same
// headless chromium, measured the same way:
//   first visit: files and bytes sent (as gzip -9 would send them), time from navigation to the
//                load event and to the first figure shown;
//   accessibility: axe-core's WCAG 2.1 AA violations at 360x800, and form fields without a name;
//   offline: after one visit, a reload with the network cut still shows the calculator.
// The peer is PEER_SITE (a folder holding its index.html), by default tests/web/peer: a stand-in
// made to the shape of such pages. Prints a table; fails nothing (a benchmark, not a test).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, serveSite } from './browser.mjs';
import { site } from './engine_module.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const peerSite = path.resolve(process.env.PEER_SITE || path.join(here, 'peer'));
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const runs = Number(process.env.RUNS || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The first figure shown: Varelto marks it ('varelto-results'); for a page that computes in its
// load handler or before, the load event.
const shownAt = () => {
  const mark = performance.getEntriesByName('varelto-results')[0];
  const nav = performance.getEntriesByType('navigation')[0];
  return { load: nav.loadEventEnd, shown: mark ? mark.startTime : nav.loadEventEnd };
};

async function measure(name, root) {
  const visits = [];
  let accessibility;
  let offline;
  for (let run = 0; run < runs; ++run) {
    const server = await serveSite(root);
    const chromium = await launch();
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 360, height: 800 });
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true'
      || !document.querySelector('script[type="module"]'));
    // Everything the first visit sends: what a service worker fetches to keep included.
    await page.evaluate(() => navigator.serviceWorker?.getRegistration().then((r) => r && navigator.serviceWorker.ready));
    await new Promise((r) => setTimeout(r, 500));
    visits.push({ ...(await page.evaluate(shownAt)), ...server.stats });
    if (run === 0) {
      await page.evaluate(axeSource);
      const result = await page.evaluate(() => axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
      const unnamed = await page.evaluate(() => [...document.querySelectorAll('input, select, textarea')]
        .filter((el) => el.type !== 'hidden' && el.labels.length === 0 && !el.getAttribute('aria-label')
          && !el.getAttribute('aria-labelledby')).length);
      accessibility = {
        fields: await page.evaluate(() => document.querySelectorAll('input:not([type=hidden]), select, textarea').length),
        unnamed,
        violations: result.violations.map((v) => `${v.id} (${v.nodes.length})`),
      };
      // Offline: whatever the page kept after one visit, then a reload with the network cut.
      await page.setOfflineMode(true);
      offline = await page.reload({ waitUntil: 'load', timeout: 10000 })
        .then(() => page.waitForFunction(() => location.protocol.startsWith('http')
          && document.querySelectorAll('input').length > 0
          && (document.documentElement.dataset.ready === 'true' || !document.querySelector('script[type="module"]')),
        { timeout: 10000 }))
        .then(() => true)
        .catch(() => false);
    }
    await chromium.close();
    server.close();
  }
  return { name, visits, accessibility, offline };
}

const kB = (n) => (n / 1024).toFixed(1);
for (const r of [await measure('Varelto', site), await measure(`peer (${path.relative(process.cwd(), peerSite) || '.'})`, peerSite)]) {
  const v = r.visits[0];
  console.log(`${r.name}:`);
  console.log(`  first visit: ${v.requests} files, ${kB(v.bytes)} kB, ${kB(v.gzipBytes)} kB gzip`);
  console.log(`  navigation to load event: median ${median(r.visits.map((x) => x.load)).toFixed(0)} ms, `
    + `to the first figure: median ${median(r.visits.map((x) => x.shown)).toFixed(0)} ms, of ${runs} cold visits`);
  console.log(`  form fields: ${r.accessibility.fields}, without a label or name: ${r.accessibility.unnamed}`);
  console.log(`  WCAG 2.1 AA violations (axe-core, 360x800): ${r.accessibility.violations.join(', ') || 'none'}`);
  console.log(`  reload offline after one visit: ${r.offline ? 'loads and computes' : 'does not load'}`);
}
