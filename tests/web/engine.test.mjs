// The engine built for WebAssembly, through the page's binding, against the reference sweep:
// every case gives the desktop's texts byte for byte (the command line's `report`: the 51
// lines, or the refusal or failure message). Then the case record and the binding's guards.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { importSiteModule, loadEngine, repo } from './engine_module.mjs';

const engine = await loadEngine();
const inputs = engine.inputRows();
const index = new Map(inputs.map((row, i) => [row.id, i]));
const usEnglish = engine.texts().usEnglish;
const calculators = new Map();
// One calculator per settings object, as the page makes one for its language.
const calculator = (locale) => {
  const key = JSON.stringify(locale);
  if (!calculators.has(key)) calculators.set(key, new engine.Calculator(locale));
  return calculators.get(key);
};

// What `varelto-cli report` prints for operations on the default case; todayLine, the command
// line's words for a refused value that today's ranges take.
function report(ops, [year, month, day], locale, todayLine) {
  const positions = inputs.map((row) => row.defaultPos);
  for (const [op, id, arg] of ops) {
    const i = index.get(id);
    if (op === 'pos') {
      positions[i] = engine.clampPosition(i, arg);
      continue;
    }
    const text = arg === '' ? calculator(locale).emptyText(i) : arg;
    const check = calculator(locale).checkTyped(i, text);
    if (check.outcome === 'accepted') positions[i] = check.position;
    else if (check.outcome === 'outOfRange') {
      const lines = check.todayAccepts ? [...inputs[i].rejection, todayLine] : inputs[i].rejection;
      return { stdout: '', stderr: lines.map((l) => `${l}\n`).join(''), status: 2 };
    }
    else return { stdout: '', stderr: `${engine.withFullStop(check.error)}\n`, status: 2 };
  }
  const budget = calculator(locale).computeBudget(positions);
  if (budget.failure !== null) return { stdout: '', stderr: `${engine.withFullStop(budget.failure)}\n`, status: 3 };
  const lines = engine.reportLines('Default Screen', calculator(locale).formatDate(year, month, day),
    positions.map((p, i) => calculator(locale).displayText(i, p)), budget.texts);
  return { stdout: lines.map((l) => `${l}\n`).join(''), stderr: '', status: 0 };
}

test('the reference sweep gives the desktop texts byte for byte', () => {
  const sweep = JSON.parse(readFileSync(path.join(repo, 'build-web/sweep.json'), 'utf8'));
  assert.ok(sweep.length > 900, `only ${sweep.length} cases in the sweep`);
  const mismatches = sweep.filter((c) => {
    const got = report(c.ops, c.date, c.locale, c.todayAcceptLine);
    return got.stdout !== c.expected.stdout || got.stderr !== c.expected.stderr || got.status !== c.expected.status;
  });
  const statuses = new Set(sweep.map((c) => c.expected.status));
  assert.deepEqual([...statuses].sort(), [0, 2, 3], 'the sweep reaches reports, refusals and failures');
  assert.equal(mismatches.length, 0,
    `${mismatches.length} of ${sweep.length} differ; first: ${JSON.stringify(mismatches[0], null, 1)?.slice(0, 2000)}`);
});

test('a case record is the case file layout, and reads back as stored', () => {
  const positions = inputs.map((row) => row.defaultPos);
  positions[index.get('Misc')] = -2; // stored as is; clamped only when opened
  const bytes = engine.encodeCaseRecord('Steers \u00e9t\u00e9 \u20ac', positions);
  assert.equal(bytes.length, 100);
  assert.equal(bytes[0], 12);
  assert.deepEqual([...bytes.slice(1, 13)], [...Buffer.from('Steers \xe9t\xe9 \x80', 'latin1')]);
  assert.deepEqual([...bytes.slice(13, 32)], new Array(19).fill(0));
  assert.deepEqual([...bytes.slice(32, 36)], [0xe0, 0x2e, 0, 0]); // rationCharge 12000
  assert.deepEqual([...bytes.slice(96, 100)], [0xfe, 0xff, 0xff, 0xff]); // Misc -2
  const back = engine.decodeCaseRecord(bytes);
  assert.equal(back.name, 'Steers \u00e9t\u00e9 \u20ac');
  assert.deepEqual(back.positions, positions);
  assert.ok(engine.recordHasName(bytes, 'Steers \u00e9t\u00e9 \u20ac'));
  assert.ok(!engine.recordHasName(bytes, 'Steers'));
});

test('names: 30 characters kept, others and controls as "?"; an older file\'s controls shown as U+FFFD', () => {
  const zeros = new Array(17).fill(0);
  const cases = [
    { name: 'x'.repeat(31), stored: 'x'.repeat(30) },
    { name: 'Bl\u00fc\u0127e', stored: 'Bl\u00fc?e' },
    { name: 'a\nb', stored: 'a?b' },
  ];
  for (const c of cases) {
    const record = engine.decodeCaseRecord(engine.encodeCaseRecord(c.name, zeros));
    assert.equal(record.name, c.stored, c.name);
    assert.equal(record.shownName, c.shown ?? c.stored, c.name);
    // A longer name finds what its first 30 characters stored, as the desktop's lookups do.
    assert.ok(engine.recordHasName(engine.encodeCaseRecord(c.name, zeros), c.name));
  }
  // A record of an older file may hold a control character: shown as U+FFFD, found by its name.
  const older = engine.encodeCaseRecord('a?b', zeros);
  older[2] = 0x0a;
  assert.equal(engine.decodeCaseRecord(older).shownName, 'a\ufffdb');
  assert.ok(engine.recordHasName(older, 'a\nb'));
});

test('calls outside the tables answer null instead of reading past them', () => {
  for (const bad of [-1, 17, 1e9]) {
    assert.equal(calculator(usEnglish).displayText(bad, 1), null);
    assert.equal(calculator(usEnglish).checkTyped(bad, '1'), null);
    assert.equal(engine.clampPosition(bad, 1), null);
  }
  assert.equal(calculator(usEnglish).formatDate(2024, 13, 1), null);
  assert.equal(calculator(usEnglish).computeBudget(new Array(16).fill(1)), null);
  assert.equal(engine.encodeCaseRecord('x', new Array(18).fill(1)), null);
  assert.equal(engine.decodeCaseRecord(new Uint8Array(99)), null);
  assert.equal(engine.recordHasName(new Uint8Array(101), ''), false);
});

test("the browser's language as the engine's settings: en-US is the desktop's home", async () => {
  const { browserLocale } = await importSiteModule('locale.js');
  const texts = engine.texts();
  assert.deepEqual(browserLocale('en-US', texts), usEnglish);
  assert.deepEqual(browserLocale('en', texts), usEnglish);
  assert.deepEqual(browserLocale('not a tag!', texts), usEnglish);
  // Value at sale with a selling price of 150 (a thousands group), and gross returns minus
  // costs with a selling price of 0 (a loss), in the language's own layouts.
  const rows = [
    { tag: 'de-DE', sale: '1.680,00 \u20ac', loss: '-819,57 \u20ac', date: '5 M\u00e4r 2024', box: '5,25' },
    { tag: 'en-GB', sale: '\u00a31,680.00', loss: '(\u00a3819.57)', date: '5 Mar 2024', box: '5.25' },
    { tag: 'fr-CA', sale: '1\u00a0680,00 $', loss: '(819,57 $)', date: '5 mars 2024', box: '5,25' },
  ];
  const sellPrice = index.get('SellPrice');
  for (const row of rows) {
    const locale = browserLocale(row.tag, texts);
    const at = (price) => {
      const positions = inputs.map((r) => r.defaultPos);
      positions[sellPrice] = price;
      return calculator(locale).computeBudget(positions).texts;
    };
    assert.equal(at(15000)[8], row.sale, row.tag);
    assert.equal(at(0)[12], row.loss, row.tag);
    assert.equal(calculator(locale).formatDate(2024, 3, 5), row.date, row.tag);
    assert.equal(calculator(locale).displayText(index.get('ProcCharge'), 525), row.box, row.tag);
  }
});

// The page's form is the screen model's state (held to its table in tests/screen/): the binding
// answers each event with everything the page draws.
test('the form answers an event with what the page draws', () => {
  const form = new engine.Form(usEnglish, () => ({ year: 2024, month: 3, day: 5 }));
  const defaults = inputs.map((row) => row.defaultPos);
  let view = form.showCase('Default Screen', defaults);
  assert.equal(view.caseName, 'Default Screen');
  assert.equal(view.date, '5 Mar 2024');
  assert.deepEqual(view.positions, defaults);
  assert.deepEqual(view.results, calculator(usEnglish).computeBudget(defaults).texts);
  assert.deepEqual(view.errors, []);
  const beginWt = index.get('BeginWt');
  view = form.typed(beginWt, '10');
  assert.equal(view.message, 'hidden');
  // A step to a zero weight: no error box, the results past the failure not computed and why.
  view = form.arrow(beginWt, false);
  assert.equal(view.boxes[beginWt], '0');
  assert.deepEqual(view.errors, []);
  assert.equal(view.failure, 'Not computed: Floating point division by zero.');
  assert.equal(view.results[14], 'not computed');
  const save = form.save('failing case');
  assert.equal(save.save.outcome, 'refused');
  assert.equal(save.save.record, null);
  assert.deepEqual(save.errors, ['Floating point division by zero.']);
  // A text out of range stays in its box with its reason; the figures wait for it.
  view = form.typed(index.get('dayYard'), '12');
  assert.equal(view.message, 'untouched');
  assert.equal(view.boxes[index.get('dayYard')], '12');
  assert.equal(view.problems[index.get('dayYard')], 'Yardage charge is invalid, use a number between $1 and $10.00');
  assert.match(view.waiting, /^Waiting for Daily yardage charge: /);
  view = form.left(index.get('dayYard'));
  assert.match(view.notes[index.get('dayYard')], /^Daily yardage charge went back to 0, /);
  assert.equal(view.waiting, '');
  view = form.typed(beginWt, '700');
  assert.equal(view.failure, '');
  const stored = form.save('Bl\u0100he');
  assert.equal(stored.save.outcome, 'store');
  assert.equal(stored.save.notice, "Saved as 'Bl?he'");
  assert.equal(engine.decodeCaseRecord(stored.save.record).positions[beginWt], 700);
  view = form.openCases([engine.encodeCaseRecord('x', defaults), stored.save.record], 'Bl\u0100he');
  assert.equal(view.caseName, 'Bl?he');
  assert.equal(form.typed(17, '1'), null);
  assert.equal(form.showCase('x', [1]), null);
  form.delete();
});
