// A folder served by Debian's nginx with the page's own server configuration
// (build-web/server/varelto.conf, written by `sh scripts/web.sh build`), as a static host would
// serve it: one nginx started for the caller on 127.0.0.1 and a free port, as the user running
// the tests, its configuration, logs and temporary files in a folder of build-web/ that close()
// removes. What it sent is read from its access log.
//
//   const server = await serveSite(root);   // server.url, server.stats, server.close()
//   node tests/web/nginx.mjs [port]         // build-web/site until Ctrl+C
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { repo, site } from './engine_module.mjs';

export const serverConfig = path.join(repo, 'build-web/server/varelto.conf');
// Its HTTPS variant: a block that redirects plain HTTP, and the page's block over TLS.
export const tlsServerConfig = path.join(repo, 'build-web/server/varelto-tls.conf');

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The ready server block with its address and folder replaced, inside a main configuration
// that keeps every file nginx writes in `dir`. Another site (a peer page with inline scripts)
// is served without the page's content security policy. With `tls` ({port, cert, key}), the
// HTTPS variant: `port` redirects to tls.port.
function configuration(dir, root, port, ownPolicy, tls = null) {
  const block = readFileSync(tls ? tlsServerConfig : serverConfig, 'utf8');
  let served = block
    .replace(/^(\s*)listen\s+[^;\s]*( ssl http2)?;/gm, (_, indent, ssl) => `${indent}listen 127.0.0.1:${ssl ? tls.port : port}${ssl ?? ''};`)
    .replace(/^(\s*)root\s+[^;]*;/m, `$1root ${root};`)
    .replace(/^\s*add_header Content-Security-Policy .*$/m, (line) => (ownPolicy ? line : ''));
  if (tls) {
    served = served.replace(/^(\s*)ssl_certificate\s+[^;]*;/m, `$1ssl_certificate ${tls.cert};`)
      .replace(/^(\s*)ssl_certificate_key\s+[^;]*;/m, `$1ssl_certificate_key ${tls.key};`)
      .replace('https://$host$request_uri', `https://$host:${tls.port}$request_uri`);
  }
  if (served === block || !served.includes(`root ${root};`)) throw new Error(`${serverConfig}: no listen or root line`);
  const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
    .map((kind) => `    ${kind}_temp_path ${path.join(dir, kind)};`).join('\n');
  // Run as root (a container), nginx would hand its workers to nobody; they stay with the user.
  const user = process.getuid?.() === 0 ? 'user root;\n' : '';
  return `${user}worker_processes 1;
pid ${path.join(dir, 'nginx.pid')};
error_log ${path.join(dir, 'error.log')} warn;
events { worker_connections 64; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    log_format sent '$status $bytes_sent $uri';
    access_log ${path.join(dir, 'access.log')} sent;
${temp}
${served}
}
`;
}

async function until(test, what, ms = 5000) {
  for (const start = Date.now(); !test();) {
    if (Date.now() - start > ms) throw new Error(`nginx: ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// Serves `root`. stats: the files sent (200 responses), their bytes on disk, and the bytes
// that went over the wire for every response (headers and gzip included, 304s too).
// With `tls` ({cert, key}: PEM files), over HTTPS at url and redirected from httpUrl.
export async function serveSite(root = site, { port, ownPolicy = path.resolve(root) === site, tls = null } = {}) {
  mkdirSync(path.join(repo, 'build-web'), { recursive: true });
  const dir = mkdtempSync(path.join(repo, 'build-web', 'nginx-'));
  const listen = port || await freePort();
  const secure = tls && { ...tls, port: await freePort() };
  writeFileSync(path.join(dir, 'nginx.conf'), configuration(dir, path.resolve(root), listen, ownPolicy, secure));
  writeFileSync(path.join(dir, 'access.log'), '');
  const child = spawn('/usr/sbin/nginx', ['-p', dir, '-c', path.join(dir, 'nginx.conf'), '-e', path.join(dir, 'error.log'),
    '-g', 'daemon off;'], { stdio: ['ignore', 'inherit', 'inherit'] });
  let exited = false;
  const stopWithUs = () => child.kill('SIGQUIT'); // should the caller end without close()
  process.once('exit', stopWithUs);
  child.on('exit', () => {
    exited = true;
    process.off('exit', stopWithUs);
  });
  const httpUrl = `http://127.0.0.1:${listen}/`;
  const url = secure ? `https://127.0.0.1:${secure.port}/` : httpUrl;
  await until(() => {
    if (exited) throw new Error(`nginx did not start: ${readFileSync(path.join(dir, 'error.log'), 'utf8')}`);
    try {
      return statSync(path.join(dir, 'nginx.pid')).size > 0;
    } catch {
      return false;
    }
  }, 'no pid file');
  const stats = () => {
    const result = { bytes: 0, gzipBytes: 0, requests: 0, notModified: 0 };
    for (const line of readFileSync(path.join(dir, 'access.log'), 'utf8').split('\n')) {
      const [status, sent, uri] = line.split(' ');
      if (!uri) continue;
      result.gzipBytes += Number(sent);
      if (status === '304') result.notModified += 1;
      if (status !== '200') continue;
      result.requests += 1;
      const file = path.join(root, uri.endsWith('/') ? `${uri}index.html` : uri);
      try {
        result.bytes += statSync(file).size;
      } catch { /* not a file of the folder */ }
    }
    return result;
  };
  return {
    url,
    httpUrl,
    get stats() { return stats(); },
    close: () => {
      if (!exited) child.kill('SIGQUIT'); // finishes the responses under way, then exits
      return new Promise((resolve) => {
        const done = () => { rmSync(dir, { recursive: true, force: true }); resolve(); };
        if (exited) done();
        else child.once('exit', done);
      });
    },
  };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const server = await serveSite(site, { port: Number(process.argv[2]) || undefined });
  console.log(`Varelto at ${server.url} (nginx with ${path.relative(process.cwd(), serverConfig)}; Ctrl+C stops)`);
  const stop = () => server.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}
