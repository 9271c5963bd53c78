// Everything the page may call on the engine (varelto_web.cpp), declared by hand. Inputs are
// addressed by their index in input order (0 rationCharge .. 16 Misc), results by their index
// in calculation order (0 noDays .. 14 BEpurch). A call with an index outside the tables, a
// month outside 1..12 or a record that is not 100 bytes answers null (false for recordHasName).

/** The locale settings the engine formats and reads with; the page derives them from Intl. */
export interface LocaleSettings {
  currencySymbol: string;
  positiveCurrencyFormat: number; // index into Texts.positiveCurrencyLayouts
  negativeCurrencyFormat: number; // index into Texts.negativeCurrencyLayouts
  thousandSeparator: string;
  decimalSeparator: string;
  monthAbbreviations: string[]; // 12
}

export interface InputRow {
  id: string;      // "ADG", as the command line and the CSV spell it
  caption: string; // the label's text, blanks exact
  help: string;    // the caption's help text
  whole: boolean;  // typed as a whole number (the two weights)
  minPos: number;
  maxPos: number;
  smallStep: number; // one stepper click
  largeStep: number; // Page Up / Page Down
  designPos: number; // the stepper's position before the default case
  defaultPos: number;
  rejection: string[]; // "Retry", "", and the two lines of the out-of-range message
}

export interface OutputRow {
  id: string;
  caption: string;
  help: string;
}

/** A run of inputs (or results) in table order under one heading. */
export interface FormGroup {
  heading: string; // "Associated Costs"; "" for none
  first: number;   // the first row's index
  count: number;
}

export interface Texts {
  inputGroups: FormGroup[];  // three
  resultGroups: FormGroup[]; // five, the first without a heading
  notYetComputed: string;    // what a result shows before its first calculation
  help: string;            // the Help button's text
  pageHelp: string;        // the page's own Help text, after it: Share, the strip, storage
  about: string[];         // the About text's seven lines
  rangesAbout: string;     // after them: why the default ranges are kept
  defaultCaseName: string; // "Default Screen"
  positiveCurrencyLayouts: string[]; // "$1", "1$", "$ 1", "1 $"
  negativeCurrencyLayouts: string[]; // "($1)", "-$1", ...
  usEnglish: LocaleSettings;
}

export interface TypedCheck {
  outcome: 'accepted' | 'outOfRange' | 'notANumber' | 'overflow';
  position: number; // when accepted
  error: string;    // "'abc' is not a valid floating point value", without a full stop
  todayAccepts: boolean; // refused under the default ranges, taken under today's
}

export interface Budget {
  texts: string[];        // 15 display texts; "" where a result is not computed
  reached: number;        // results set: 15, or those before the failing step
  failure: string | null; // "Floating point division by zero", without a full stop
}

export interface DecodedRecord {
  name: string;      // decoded from Windows-1252
  shownName: string; // control characters as U+FFFD, for lists and labels
  positions: number[]; // 17, as stored (not brought into range)
}

export interface CsvImport {
  records: Uint8Array[]; // the cases as the case file stores them; none when refused
  notices: string[];     // "line 3: Saved as 'Bl?he': ...", for names stored otherwise
  problems: string[];    // "line 4, column 6 (ADG): ...", then "Nothing was imported: ..."; [] when accepted
}

/** The calculations that depend on the locale, its settings converted once when it is made. */
export interface Calculator {
  displayText(input: number, position: number): string | null;
  emptyText(input: number): string | null;
  checkTyped(input: number, text: string): TypedCheck | null;
  /** null when `positions` does not hold 17 numbers. */
  computeBudget(positions: number[]): Budget | null;
  formatDate(year: number, month: number, day: number): string | null;
  /** Frees it (an embind object); the page keeps one for its lifetime. */
  delete(): void;
}

/** What the form shows after one event, for the page to draw. */
export interface FormView {
  boxes: string[];     // 17 box texts, a box being typed into as typed
  problems: string[];  // 17: why the box's text is not taken; "" where it is
  notes: string[];     // 17: what leaving a box that did not read did; "" mostly
  waiting: string;     // "Waiting for Beginning weight: these figures are for ..."; "" if none
  failure: string;     // "Not computed: Floating point division by zero."; "" if computed
  results: string[];   // 15 result texts, "not computed" past a failure
  date: string;        // the date of the last recalculation
  caseName: string;    // the case shown; "" before the first
  positions: number[]; // 17
  recalculated: boolean; // results and date rewritten by this event
  message: 'untouched' | 'shown' | 'hidden'; // the message area
  messageLines: string[]; // with "shown": "Retry", "", and the two lines of the rejection
  errors: string[];    // the error box's texts, in order, each with its full stop; none
                       // from typing, leaving a box or a step
}

export interface SaveAnswer {
  outcome: 'askForName' | 'refused' | 'store'; // refused: the budget fails (in errors)
  record: Uint8Array | null; // with "store": the 100 bytes to store
  notice: string;            // with "store": "Saved 'Steers'" or "Saved as 'Bl?he'"
}

export interface OpenedLink {
  opened: boolean;
  shownName: string; // the case's name for labels and notices; "" when not opened
  problem: string;   // "the link is damaged: ...", without a full stop; "" when opened
  notice: string;    // opened from a link without a check: a sentence saying so; "" otherwise
}

/** The form's state: one call per user event, each answering what to draw. An input index
 *  outside 0..16 or positions that are not 17 answer null. */
export interface Form {
  typed(input: number, text: string): FormView | null; // the box's text changed
  left(input: number): FormView | null;                // the focus left the box
  arrow(input: number, up: boolean): FormView | null;  // one stepper click, Arrow Up/Down
  track(input: number, up: boolean): FormView | null;  // Page Up/Down
  showCase(name: string, positions: number[]): FormView | null; // brought into range
  /** Files' OPEN: every record stored under the name, in order. */
  openCases(records: Uint8Array[], name: string): FormView;
  /** A link opened: the case it holds shown whole, not saved; a damaged or foreign link
   *  changes nothing (link.opened false, link.problem says why). */
  openLink(link: string): FormView & { link: OpenedLink };
  /** Files' SAVE: the form recalculates; a failing budget refuses the save. */
  save(name: string): FormView & { save: SaveAnswer };
  /** Today's ranges switched ("default" or "today"): the case shown again under them, a case
   *  beyond the default ranges brought into them and told; ranges: the name taken. */
  setRanges(name: string): FormView & { ranges: string };
  /** The Help text's line on Today's ranges, after the page's Help. */
  rangesHelp(): string;
  delete(): void;
}

/** A case read from a link (link_web.cpp): the name as a case record stores it, the positions in
 *  their inputs' ranges. */
export interface LinkedCase {
  name: string;
  shownName: string;   // control characters as U+FFFD, for labels and notices
  positions: number[]; // 17
}

export interface CaseLinkRead {
  linked: LinkedCase | null; // null for a damaged or foreign link
  problem: string;           // "the link is damaged: ...", without a full stop; "" when read
}

/** The what-if answers (whatif_web.cpp), written in the locale of the settings it is made with.
 *  Positions are the 17 of a case; a call with fewer, or an input index outside 0..16, answers
 *  null. */
export interface WhatIfInput {
  id: string;
  name: string;  // "Selling price": the caption without its unit
  unit: string;  // "$ per CWT"
  title: string; // "Selling price ($ per CWT)"
  scale: number; // shown value = position / scale
}

export interface SensitivityCell {
  text: string; // the net return per head unpadded, "error", or "" outside the range
  tone: 'profit' | 'loss' | 'zero' | 'error' | 'none';
  ground: string; // its shade as a CSS colour: "rgb(33,102,172)"
  ink: string;    // black or white, whichever stands out more on the ground
  marks: string;  // "this case", "near break-even", both, or ""
  breakEven: boolean; // either side of where the net return changes sign
  current: boolean;   // the case itself
  failure?: string;   // with tone "error"
}

export interface Sensitivity {
  refusal: string; // the sentence that says why there is no table, or ""
  rowTitle: string; // "Selling price ($ per CWT)"
  colTitle: string;
  rowName: string;  // "Selling price"
  colName: string;
  legend: string; // what the shades and the frames mean
  rows: { header: string }[]; // "$75.00 per CWT"; "" where the input cannot go
  cols: { header: string }[];
  cells: SensitivityCell[][]; // [row][column]
}

/** What the tabs show whatever the case. */
export interface WhatIfLabels {
  modes: { name: TypedTarget['mode']; label: string }[]; // the kinds of target
  caseColumns: { id: string; heading: string; unit: string }[]; // after the name
  sensitivity: { rowInput: number; rowStepIndex: number; colInput: number; colStepIndex: number };
  defaultHead: string; // the head count the Targets tab opens with
  returnSpans: string[]; // "For the days on feed", "A year, simple", "A year, compounded"
  riskFields: { key: string; caption: string; placeholder: string; help: string }[]; // the Risk tab's boxes
  /** The Risk chart: colours as "#rrggbb", dash patterns as SVG's stroke-dasharray ("" solid). */
  riskChart: { xTitle: string; yTitle: string; ground: string; lossShading: string;
               styles: { stroke: string; dash: string }[] };
}

export interface BreakEven {
  title: string; // "Selling price ($ per CWT)"
  samples: { x: number; y: number }[]; // x shown value, y net return per head in $
  breakEvens: { x: number; text: string }[];
  current: { x: number; y: number; text: string; money: string } | null;
  note: string; // "This case: Selling price at 75, net return $16.23. Breaks even at 73.55."
}

/** A target as typed; "" takes the default (amount 0, equity 100). */
export interface TypedTarget {
  mode: 'per-head' | 'per-day' | 'pen' | 'roe' | 'annual-roe';
  amount: string;
  head: string;
  equity: string;
}

export interface Targets {
  problems: string[]; // when any, the limits' texts are ""
  equity: boolean;    // whether the equity share counts for the kind of target
  words: string;      // "a net return per head of at least $0.00"
  limits: { id: string; name: string; caption: string; text: string; cell: string }[];
  interest: string;
  head: string; // the head count as the locale writes it; "" when refused
  penHeading: string; // "For the whole pen, 1,000 head", or without the count when refused
  pen: { id: string; caption: string; text: string }[]; // text "" when not computed
  /** On the capital ("capital"), then on the equity ("equity") when the share counts; the texts
   *  "1.98 %" or "not defined", in the order of WhatIfLabels.returnSpans. */
  returns: { id: string; caption: string; texts: string[] }[];
}

export interface CaseSummary {
  name: string; // shown name
  figures: { id: string; text: string; value: number | null }[]; // in the order of caseColumns
  failure: string | null;
}

/** The risk fields as typed; "" takes the default. */
export interface TypedRisk {
  volatility: string; futures: string; basis: string; basisSd: string; commission: string;
  putStrike: string; putPremium: string; lrpCoverage: string; lrpPremium: string; target: string;
  head?: string; // the Targets tab's head count: the hedge and the put in whole contracts
}

export interface Risk {
  problems: string[];
  notes: string[]; // the contracts for the pen; a fair premium used
  putFair: string; // "Fair premium $1.23" beside the put's premium box; "" without a strike
  lrpFair: string; // the same for LRP, saying a quote is after its subsidy
  columns: { id: string; title: string }[]; // p_loss p_target mean p05 p25 p50 p75 p95 cvar05
  strategies: { id: string; title: string; cells: string[] }[]; // cash hedge [put] [lrp]
  curves: { title: string; xs: number[]; ps: number[] }[]; // P(net <= x)
  summary: string; // the chart in words
  target: number;
}

/** A row of the Closeout tab's table: texts in the report's formats, "not computed" where a
 *  result is missing; spoken: the row as a screen reader says it. */
export interface CloseoutRow {
  id: string; caption: string; budget: string; actual: string; difference: string;
  changed: boolean; spoken: string;
}

export interface CloseoutView {
  empty: string; // when not "", the tab shows this alone (no budget chosen, none saved, a failure)
  budgetName: string;
  same: string; // when the form holds the budget's own figures
  budgetLabel: string; tableCaption: string; columns: string[]; chartCaption: string; help: string;
  inputs: CloseoutRow[]; // the seventeen
  results: CloseoutRow[]; // the fifteen
  /** The nine drivers, the largest gain first; from..to: the bar as fractions of the width. */
  bars: { caption: string; amount: string; spoken: string; tone: string; colour: string;
          from: number; to: number }[];
  zeroAt: number;
  ticks: { at: number; text: string }[];
  total: { caption: string; amount: string };
  printed: string[]; // the lines of the printed page
}

export interface WhatIf {
  /** The ranges the form takes ("default" or "today"), for the break-even scan, the
   *  sensitivity axes and the limit prices. */
  setRanges(name: string): void;
  labels(): WhatIfLabels;
  inputs(): WhatIfInput[];
  /** label: the step with the input's unit, "2.00 ($ per CWT)". */
  stepChoices(input: number): { step: number; text: string; label: string }[] | null;
  sensitivity(positions: number[], rowInput: number, rowStep: number,
              colInput: number, colStep: number): Sensitivity | null;
  breakEven(positions: number[], input: number): BreakEven | null;
  /** An axis label for a shown value of the input, without its unit. */
  xText(input: number, shown: number): string | null;
  moneyText(value: number): string;
  /** A chart axis's round ticks (1, 2 or 5 times a power of ten) covering lo..hi, at most maxTicks. */
  ticks(lo: number, hi: number, maxTicks: number): number[];
  targets(positions: number[], typed: TypedTarget): Targets | null;
  /** null when the record is not 100 bytes. */
  caseSummary(record: Uint8Array): CaseSummary | null;
  /** The cases' indices in the order shown when sorted on a column: a figure (null where there
   *  is none) or, in the name column, the name; cases without the figure last either way. */
  caseOrder(keys: { figure: number | null; name?: string }[], ascending: boolean): number[];
  risk(positions: number[], typed: TypedRisk): Risk | null;
  delete(): void;
}
export interface VareltoEngine {
  Calculator: new (settings: LocaleSettings) => Calculator;
  /** today() gives the date each recalculation shows. */
  Form: new (settings: LocaleSettings, today: () => { year: number; month: number; day: number }) => Form;
  WhatIf: new (settings: LocaleSettings) => WhatIf;
  inputRows(): InputRow[];
  outputRows(): OutputRow[];
  texts(): Texts;
  clampPosition(input: number, position: number): number | null;
  withFullStop(message: string): string;
  /** The 51 lines of the printed report, from the texts on screen. */
  reportLines(caseLabel: string, dateLabel: string, inputs: string[], results: string[]): string[];
  /** The Closeout tab: record, the saved budget's bytes (null: none chosen); head "" per head. */
  closeoutView(locale: LocaleSettings, record: Uint8Array | null, casesSaved: boolean,
               positions: number[], head: string): CloseoutView | null;
  /** The 100 bytes a case file holds for a case; null when `positions` does not hold 17. */
  encodeCaseRecord(name: string, positions: number[]): Uint8Array | null;
  decodeCaseRecord(bytes: Uint8Array): DecodedRecord | null;
  /** The cases of a whole varelto.dat: its whole records less the all-zero records a power loss
   *  leaves at the end (zeros), and the bytes after the last whole record (trailing). */
  readCaseFile(bytes: Uint8Array): { records: Uint8Array[]; zeros: number; trailing: number };
  /** Whether the record stores the name a record made from `name` would store. */
  recordHasName(bytes: Uint8Array, name: string): boolean;
  /** The CSV `varelto-cli export --format csv` writes for these records; null when one of them
   *  is not 100 bytes. */
  /** ranges: "default" or "today", the ranges positions are brought into. */
  exportCsv(records: Uint8Array[], ranges: string): Uint8Array | null;
  /** A CSV file checked whole, as `varelto-cli import` checks it. */
  importCsv(bytes: Uint8Array, source: string): CsvImport;
  /** The link `varelto-cli link --base BASE` prints: BASE#v1.NAME.POSITIONS, the fragment alone
   *  when `base` is ""; null when `positions` does not hold 17. */
  caseLink(base: string, name: string, positions: number[]): string | null;
  /** A whole address, "#fragment" or the fragment alone, as `--link` reads it. */
  readCaseLink(link: string): CaseLinkRead;
}

/** varelto_engine.js: resolves once the WebAssembly module is ready. */
export default function createVarelto(options?: { wasmBinary?: ArrayBuffer | Uint8Array }): Promise<VareltoEngine>;
