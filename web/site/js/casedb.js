// The cases saved in this browser: IndexedDB holds each case as the 100 bytes a case file
// holds for it, in the order saved (the keys count up), so that exporting them writes a case
// file byte for byte and importing one keeps every byte. Each change is told to the page's other
// open tabs, so that they show the same cases.
const STORE = 'records';
const CHANNEL = 'varelto-cases';

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

function done(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error || new Error('The change was not saved'));
  });
}

export class CaseDb {
  static async open(name = 'varelto') {
    const req = indexedDB.open(name, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(STORE, { autoIncrement: true });
    return new CaseDb(await request(req));
  }

  constructor(db) {
    this.db = db;
    this.channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(CHANNEL) : null;
  }

  // Calls `listener` whenever another tab of the page has changed the stored cases.
  onOtherTabChange(listener) {
    this.channel?.addEventListener('message', () => listener());
  }

  // [{key, bytes}] in file order.
  async records() {
    const tx = this.db.transaction(STORE, 'readonly');
    const store = tx.objectStore(STORE);
    const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    return keys.map((key, i) => ({ key, bytes: new Uint8Array(values[i]) }));
  }

  // Appends the records in one transaction: all of them are saved, or none.
  async append(records) {
    const tx = this.db.transaction(STORE, 'readwrite');
    const store = tx.objectStore(STORE);
    for (const bytes of records) store.add(bytes.slice().buffer);
    await done(tx);
    this.channel?.postMessage('changed');
  }

  // Deletes the first record, in file order, for which `matches(bytes)` holds, looking and
  // deleting in one transaction, so that another tab's change cannot come in between. True
  // when one was deleted.
  async removeFirst(matches) {
    const tx = this.db.transaction(STORE, 'readwrite');
    let removed = false;
    const cursorRequest = tx.objectStore(STORE).openCursor();
    cursorRequest.onsuccess = () => {
      const cursor = cursorRequest.result;
      if (!cursor) return;
      if (matches(new Uint8Array(cursor.value))) {
        cursor.delete();
        removed = true;
        return;
      }
      cursor.continue();
    };
    await done(tx);
    if (removed) this.channel?.postMessage('changed');
    return removed;
  }
}
