// varelto.dat as a file: the records one after another, no header. Reading one is the engine's
// (readCaseFile), which knows which records are cases.
export function joinRecords(records) {
  const out = new Uint8Array(records.reduce((n, r) => n + r.length, 0));
  let at = 0;
  for (const bytes of records) {
    out.set(bytes, at);
    at += bytes.length;
  }
  return out;
}
