// The page over HTTPS, as build-web/server/varelto-tls.conf serves it on Debian's nginx: plain
// HTTP redirected, the security headers sent, and in chromium a secure context, so that the
// offline copy installs. The certificate is self-signed, made here with openssl for 127.0.0.1,
// and chromium is told to trust its key.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { get as httpGet } from 'node:http';
import { get as httpsGet } from 'node:https';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, openPage } from './browser.mjs';
import { repo, site } from './engine_module.mjs';
import { serveSite } from './nginx.mjs';

let dir;
let server;
let chromium;
let cert;
before(async () => {
  dir = mkdtempSync(path.join(repo, 'build-web', 'tls-'));
  cert = path.join(dir, 'cert.pem');
  const key = path.join(dir, 'key.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', key, '-out', cert], { stdio: 'ignore' });
  const publicKey = execFileSync('openssl', ['x509', '-pubkey', '-noout', '-in', cert]);
  const der = execFileSync('openssl', ['pkey', '-pubin', '-outform', 'der'], { input: publicKey });
  const spki = execFileSync('openssl', ['dgst', '-sha256', '-binary'], { input: der }).toString('base64');
  server = await serveSite(site, { tls: { cert, key } });
  chromium = await launch({ args: [`--ignore-certificate-errors-spki-list=${spki}`] });
});
after(async () => {
  await chromium?.close();
  await server?.close();
  rmSync(dir, { recursive: true, force: true });
});

const fetched = (getter, url, options = {}) => new Promise((resolve, reject) => {
  getter(url, options, (res) => {
    const chunks = [];
    res.on('data', (chunk) => chunks.push(chunk));
    res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
  }).on('error', reject);
});

test('plain HTTP is sent to the same address over HTTPS', async () => {
  const answer = await fetched(httpGet, `${server.httpUrl}js/app.js?x=1`);
  assert.equal(answer.status, 301);
  assert.equal(answer.headers.location, `${server.url}js/app.js?x=1`);
});

test('over HTTPS: the page with HSTS, a Permissions-Policy, a Cross-Origin-Opener-Policy and its own policy', async () => {
  const answer = await fetched(httpsGet, server.url, { ca: readFileSync(cert) });
  assert.equal(answer.status, 200);
  assert.deepEqual(answer.body, readFileSync(path.join(site, 'index.html')));
  assert.match(answer.headers['strict-transport-security'], /^max-age=\d{8}$/);
  assert.match(answer.headers['permissions-policy'], /camera=\(\)/);
  assert.match(answer.headers['permissions-policy'], /clipboard-write=\(self\)/);
  assert.equal(answer.headers['cross-origin-opener-policy'], 'same-origin');
  assert.match(answer.headers['content-security-policy'], /frame-ancestors 'none'$/);
});

test('in chromium a secure context: the offline copy installs, nothing is refused', async () => {
  const page = await openPage(chromium.browser, server.url);
  const state = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return { secure: window.isSecureContext, worker: Boolean(registration.active), clipboard: Boolean(navigator.clipboard) };
  });
  assert.deepEqual(state, { secure: true, worker: true, clipboard: true });
  assert.deepEqual(page.consoleErrors, []);
  await page.close();
});
