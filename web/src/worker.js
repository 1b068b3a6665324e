// The playground's worker: loads the toolchain's WebAssembly module once and builds
// the workspace it is sent, answering with every output. zarn.js (the module with
// its .wasm inside) lies beside this file.
import { build } from "./build.js";

/* global importScripts, createZarn */
importScripts("zarn.js");

const ready = createZarn().then((zarn) => {
  const ws = new zarn.Workspace();
  const decoder = new TextDecoder();
  const versionOf = (run) => {
    run(["--version"]);
    ws.takeErrors();
    return decoder.decode(ws.takeConsole()).trim().split("\n").join(" · ");
  };
  const versions = {
    assembler: versionOf((args) => ws.assemble(args)),
    linker: versionOf((args) => ws.link(args)),
  };
  self.postMessage({ type: "ready", versions });
  return ws;
});

self.onmessage = async (event) => {
  const ws = await ready;
  const { id, workspace } = event.data;
  const started = performance.now();
  try {
    const result = build(ws, workspace);
    result.milliseconds = performance.now() - started;
    self.postMessage({ type: "built", id, result });
  } catch (error) {
    self.postMessage({ type: "failed", id, message: String(error && error.stack ? error.stack : error) });
  }
};
