// The printed report: the window's 51 report lines, made by the engine from the texts on
// screen (case label, date label, the boxes as typed, the result labels), kept in a block
// that only the print stylesheet shows; below them, why results read "not computed".
export function writeReport(pre, engine, texts) {
  const lines = engine.reportLines(texts.caseLabel, texts.dateLabel, texts.inputs, texts.results);
  if (texts.failure) lines.push('', texts.failure);
  pre.textContent = lines.join('\n');
}
