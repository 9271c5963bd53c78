// The page in Debian's chromium: a static server over build-web/site on a free local port,
// and a headless chromium with a fresh profile that downloads and phones home nothing.
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { site } from './engine_module.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml',
};

// Serves the site's files; counts what it sends (and what gzip would make of it), for the
// budgets.
export async function serveSite(root = site) {
  const stats = { bytes: 0, gzipBytes: 0, requests: 0 };
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    try {
      if (statSync(file).isDirectory()) file = path.join(file, 'index.html');
      const body = readFileSync(file);
      stats.bytes += body.length;
      stats.gzipBytes += gzipSync(body, { level: 9 }).length;
      stats.requests += 1;
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, stats, close: () => server.close() };
}

// `args`: more of chromium's switches.
export async function launch({ language = 'en-US', args = [] } = {}) {
  const profile = mkdtempSync(path.join(tmpdir(), 'varelto-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`, `--lang=${language}`, ...args],
  });
  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close, profile };
}

// A new page at `url` with the browser's language set, once the default case is computed.
export async function openPage(browser, url, { width = 1366, height = 768, language = 'en-US' } = {}) {
  const page = await browser.newPage();
  // What the page's console reports as an error (a refused policy, a failed load, a throw).
  page.consoleErrors = [];
  page.on('pageerror', (error) => page.consoleErrors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.consoleErrors.push(message.text());
  });
  await page.setViewport({ width, height });
  await page.evaluateOnNewDocument((lang) => {
    Object.defineProperty(navigator, 'language', { get: () => lang });
    Object.defineProperty(navigator, 'languages', { get: () => [lang] });
  }, language);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('html[data-ready="true"]');
  return page;
}
