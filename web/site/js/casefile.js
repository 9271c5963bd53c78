// varelto.dat as a file: 100-byte records one after another, no header.
export const RECORD_SIZE = 100;

// The whole records of a file's bytes, and how many bytes trail after the last one.
export function splitRecords(bytes) {
  const records = [];
  const whole = bytes.length - (bytes.length % RECORD_SIZE);
  for (let at = 0; at < whole; at += RECORD_SIZE) records.push(bytes.slice(at, at + RECORD_SIZE));
  return { records, trailing: bytes.length - whole };
}

export function joinRecords(records) {
  const out = new Uint8Array(records.length * RECORD_SIZE);
  records.forEach((bytes, i) => out.set(bytes, i * RECORD_SIZE));
  return out;
}
