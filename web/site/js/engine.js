// Loads the engine (varelto_engine.js, loaded before this module, defines createVarelto) and
// reads its tables once. Everything the page may call is declared in
// web/bindings/varelto_web.d.ts.
export async function loadEngine() {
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
