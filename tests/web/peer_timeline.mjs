// What happens before a page's first paint, from the page's own timeline: one cold visit (a
// fresh profile) and one warm (a new tab of the same browser), served by nginx as peer.mjs
// serves it. Lists in time order the files fetched (start, first byte, end), the long
// animation frames (start, duration, render start, the scripts in them), the paints, the
// first figure's Element Timing and the page's marks, in ms from navigation.
//   node tests/web/peer_timeline.mjs [site folder]   (default build-web/site; tests/web/peer too)
import path from 'node:path';
import { launch } from './browser.mjs';
import { site } from './engine_module.mjs';
import { serveSite } from './nginx.mjs';

const root = path.resolve(process.argv[2] || site);
const server = await serveSite(root);
const chromium = await launch();
try {
  for (const visit of ['cold', 'warm']) {
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 360, height: 800 });
    await page.evaluateOnNewDocument(() => {
      window.timelineEntries = [];
      for (const type of ['long-animation-frame', 'element', 'paint']) {
        try {
          new PerformanceObserver((list) => window.timelineEntries.push(...list.getEntries()))
            .observe({ type, buffered: true });
        } catch { /* not in this browser */ }
      }
    });
    await page.goto(server.url, { waitUntil: 'load' });
    await new Promise((r) => setTimeout(r, 1500));
    const rows = await page.evaluate(() => {
      const local = (url) => url.replace(location.origin, '');
      const nav = performance.getEntriesByType('navigation')[0];
      const out = [['page', 0, nav.responseStart, nav.responseEnd,
        `DOMContentLoaded ${nav.domContentLoadedEventStart.toFixed(0)}, load ${nav.loadEventStart.toFixed(0)}`]];
      for (const e of performance.getEntriesByType('resource')) out.push(['file', e.startTime, e.responseStart, e.responseEnd, local(e.name)]);
      for (const e of performance.getEntriesByType('mark')) out.push(['mark', e.startTime, '', '', e.name]);
      for (const e of window.timelineEntries) {
        if (e.entryType === 'long-animation-frame') {
          out.push(['frame', e.startTime, e.duration, e.renderStart,
            e.scripts.map((s) => `${local(s.sourceURL)} ${s.invoker} ${s.duration.toFixed(0)}`).join('; ')]);
        } else if (e.entryType === 'element') {
          out.push(['figure', e.renderTime || e.loadTime, '', '', e.identifier]);
        } else {
          out.push(['paint', e.startTime, '', '', e.name]);
        }
      }
      const ms = (x) => (typeof x === 'number' ? x.toFixed(0) : x).padStart(6);
      return out.sort((a, b) => a[1] - b[1]).map(([what, at, b, c, text]) => `${what.padEnd(6)} ${ms(at)} ${ms(b)} ${ms(c)}  ${text}`);
    });
    console.log(`${visit} visit of ${path.relative(process.cwd(), root) || '.'}: what, at, then (first byte or duration), end (or render start)`);
    console.log(rows.join('\n'));
    if (visit === 'cold') await page.close();
  }
} finally {
  await chromium.close();
  await server.close();
}
