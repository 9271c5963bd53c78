// Loads the site's engine under node. Node has fetch, which Debian's emscripten would use
// for the .wasm file; handing it the bytes avoids that.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = path.join(repo, 'build-web/site');

export async function loadEngine() {
  const createVarelto = createRequire(import.meta.url)(path.join(site, 'varelto_engine.js'));
  return createVarelto({ wasmBinary: readFileSync(path.join(site, 'varelto_engine.wasm')) });
}

// One of the page's own modules (one that imports nothing). They are ES modules named .js, as
// browsers load them; Node.js before 20.19 (Debian 12 has 18) reads a .js file outside a
// "type": "module" package as CommonJS, so the module is imported from its text.
export async function importSiteModule(name) {
  const source = readFileSync(path.join(repo, 'web/site/js', name));
  return import(`data:text/javascript;base64,${source.toString('base64')}`);
}
