// Loads the engine (varelto_engine.js defines createVarelto; the page asks for it early, and it
// runs here) and reads its tables once. Everything the page may call is declared in
// web/bindings/varelto_web.d.ts.
function engineScript() {
  if (globalThis.createVarelto) return Promise.resolve();
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'varelto_engine.js';
    script.onload = resolve;
    script.onerror = () => reject(new Error('varelto_engine.js did not load'));
    document.head.append(script);
  });
}

export async function loadEngine() {
  await engineScript();
  const engine = await globalThis.createVarelto();
  const inputs = engine.inputRows();
  const outputs = engine.outputRows();
  return {
    engine,
    inputs,
    outputs,
    texts: engine.texts(),
    inputIndex: new Map(inputs.map((row, i) => [row.id, i])),
    outputIndex: new Map(outputs.map((row, i) => [row.id, i])),
  };
}
