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

export interface Texts {
  help: string;            // the Help button's text
  about: string[];         // the About text's seven lines
  defaultCaseName: string; // "Default Screen"
  positiveCurrencyLayouts: string[]; // "$1", "1$", "$ 1", "1 $"
  negativeCurrencyLayouts: string[]; // "($1)", "-$1", ...
  usEnglish: LocaleSettings;
}

export interface TypedCheck {
  outcome: 'accepted' | 'outOfRange' | 'notANumber' | 'overflow';
  position: number; // when accepted
  error: string;    // "'abc' is not a valid floating point value", without a full stop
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

export interface VareltoEngine {
  Calculator: new (settings: LocaleSettings) => Calculator;
  inputRows(): InputRow[];
  outputRows(): OutputRow[];
  texts(): Texts;
  clampPosition(input: number, position: number): number | null;
  withFullStop(message: string): string;
  /** The 51 lines of the printed report, from the texts on screen. */
  reportLines(caseLabel: string, dateLabel: string, inputs: string[], results: string[]): string[];
  /** The 100 bytes a case file holds for a case; null when `positions` does not hold 17. */
  encodeCaseRecord(name: string, positions: number[]): Uint8Array | null;
  decodeCaseRecord(bytes: Uint8Array): DecodedRecord | null;
  /** Whether the record stores the name a record made from `name` would store. */
  recordHasName(bytes: Uint8Array, name: string): boolean;
  /** The CSV `varelto-cli export --format csv` writes for these records; null when one of them
   *  is not 100 bytes. */
  exportCsv(records: Uint8Array[]): Uint8Array | null;
  /** A CSV file checked whole, as `varelto-cli import` checks it. */
  importCsv(bytes: Uint8Array, source: string): CsvImport;
}

/** varelto_engine.js: resolves once the WebAssembly module is ready. */
export default function createVarelto(options?: { wasmBinary?: ArrayBuffer | Uint8Array }): Promise<VareltoEngine>;
