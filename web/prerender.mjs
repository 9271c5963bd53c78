// Makes the built page show its figures with its first paint, before the engine has loaded,
// everything where it will stay (nothing moves when the engine has loaded):
//   - the form: its groups, captions and boxes holding the default case's texts, as the page's
//     form lays them out (the page builds its own in their place, keeping what was typed);
//   - the default case's results written into it, and into the summary strip: the engine
//     itself (the built varelto_engine.js and .wasm, under node) computes them for the language
//     the page is built for, en-US, and places them in the engine's own groups, as the page's
//     form does; the page removes them (and writes over the strip's) when its engine has
//     computed its own, in the browser's language;
//   - the style sheet put into the page (no second request before the first paint), allowed
//     by its hash in the page's content security policy.
//
//   node web/prerender.mjs build-web/site      (scripts/web.sh build runs it)
import { createHash } from 'node:crypto';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const site = path.resolve(process.argv[2] || 'build-web/site');
const builtLanguage = 'en-US';

// The page's modules are ES modules named .js; Node.js 18 would read such a file outside a
// "type": "module" package as CommonJS, so they are imported from their text.
const siteModule = (name) => import(`data:text/javascript;base64,${readFileSync(path.join(site, 'js', name)).toString('base64')}`);
const { browserLocale } = await siteModule('locale.js');

const createVarelto = createRequire(import.meta.url)(path.join(site, 'varelto_engine.js'));
const engine = await createVarelto({ wasmBinary: readFileSync(path.join(site, 'varelto_engine.wasm')) });
const texts = engine.texts();
const outputs = engine.outputRows();
const inputs = engine.inputRows();
const calc = new engine.Calculator(browserLocale(builtLanguage, texts));
const budget = calc.computeBudget(engine.inputRows().map((row) => row.defaultPos));
if (!budget || budget.failure !== null) throw new Error('the default case does not compute');

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
// The rows as the page's form lays them out, marked for removal; the net return is the first
// figure a visitor looks for (its paint is timed by Element Timing).
const groups = texts.resultGroups.map((group) => {
  const rows = Array.from({ length: group.count }, (_, k) => {
    const i = group.first + k;
    const timing = outputs[i].id === 'GretMV' ? ' elementtiming="first-figure"' : '';
    return `<div class="result-row"><output${timing}>${escape(budget.texts[i])}</output>`
      + `<span class="caption">${escape(outputs[i].caption)}</span></div>`;
  });
  const heading = group.heading ? `<h3>${escape(group.heading)}</h3>` : '';
  return `<div class="result-group result-${outputs[group.first].id}" data-prerendered lang="${builtLanguage}">${heading}${rows.join('')}</div>`;
});

// The form as form.js builds it; the steppers and "?" buttons wait for the engine (disabled).
const form = texts.inputGroups.map((group) => {
  const rows = Array.from({ length: group.count }, (_, k) => {
    const row = inputs[group.first + k];
    const caption = escape(row.caption);
    const step = (word, symbol) => `<button type="button" class="step" tabindex="-1" aria-label="${word} ${caption}" disabled>${symbol}</button>`;
    return `<div class="input-row"><label for="in-${row.id}" class="caption">${caption}</label>`
      + `<div class="spin">${step('Lower', '−')}<input id="in-${row.id}" name="${row.id}" type="text" spellcheck="false" `
      + `inputmode="${row.whole ? 'numeric' : 'decimal'}" value="${escape(calc.displayText(group.first + k, row.defaultPos))}" `
      + `aria-describedby="stepper-hint">${step('Raise', '+')}</div>`
      + `<button type="button" class="help" aria-label="Help: ${caption}" disabled>?</button></div>`;
  });
  return `<fieldset class="group" lang="${builtLanguage}"><legend>${escape(group.heading)}</legend>${rows.join('')}</fieldset>`;
});

const page = path.join(site, 'index.html');
let html = readFileSync(page, 'utf8');
const replace = (what, by) => {
  if (!html.includes(what)) throw new Error(`${page}: no "${what}"`);
  html = html.replace(what, by);
};
replace('<!-- default results -->', groups.join('\n'));
replace('<p class="loading" id="loading">Loading the calculator…</p>', form.join('\n'));
replace('<span id="caselabel">case</span>', `<span id="caselabel">${escape(texts.defaultCaseName)}</span>`);
// The summary strip's figures, the same texts (the page writes its own over them).
for (const output of html.match(/<output id="sum-[A-Za-z]+"><\/output>/g) ?? []) {
  const id = output.slice('<output id="sum-'.length, output.indexOf('">'));
  const i = outputs.findIndex((row) => row.id === id);
  if (i < 0) throw new Error(`${page}: no result ${id} for the summary strip`);
  replace(output, `<output id="sum-${id}">${escape(budget.texts[i])}</output>`);
}

const sheet = path.join(site, 'varelto.css');
const css = readFileSync(sheet, 'utf8');
const hash = createHash('sha256').update(css).digest('base64');
replace('<link rel="stylesheet" href="varelto.css">', `<style>${css}</style>`);
replace("style-src 'self'", `style-src 'self' 'sha256-${hash}'`);
rmSync(sheet);
writeFileSync(page, html);
calc.delete?.();
console.log(`default results and the style sheet written into ${path.relative(process.cwd(), page)}`);
