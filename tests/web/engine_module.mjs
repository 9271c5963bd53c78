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
