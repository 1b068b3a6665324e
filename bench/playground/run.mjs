// The playground's size and speed: the gzip transfer size of the built page and the
// time its worker takes to assemble and link a generated source, in headless Chromium.
//
//   node bench/playground/run.mjs [--build DIR] [--lines N] [--runs N]
//
// DIR is a build folder configured with -DZARN_PLAYGROUND=ON and built (default
// build/); the source is zarnbench-gen's plain mix of N lines (default 20000).
import { spawnSync } from "node:child_process";
import { accessSync, constants, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { delimiter, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";
import { serve } from "../../tests/playground/serve.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const { values } = parseArgs({
  options: {
    build: { type: "string", default: join(repo, "build") },
    lines: { type: "string", default: "20000" },
    runs: { type: "string", default: "7" },
  },
});
const webDir = join(values.build, "web");
const runs = Number(values.runs);

// What a browser fetches, each file compressed as a static server would send it.
const files = readdirSync(webDir).sort();
let raw = 0;
let gzip = 0;
console.log("| file | bytes | gzip bytes |\n|---|---:|---:|");
for (const file of files) {
  const bytes = readFileSync(join(webDir, file));
  const packed = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzip += packed;
  console.log(`| ${file} | ${bytes.length} | ${packed} |`);
}
console.log(`| **all** | ${raw} | ${gzip} |\n`);

const source = mkdtempSync(join(tmpdir(), "zarn-bench-"));
const gen = spawnSync(join(values.build, "zarnbench-gen"), ["plain", values.lines, source]);
if (gen.status !== 0) throw new Error(`zarnbench-gen failed: ${gen.stderr}`);
const workspaceFiles = readdirSync(source)
  .filter((f) => f.endsWith(".ASM"))
  .map((name) => ({ name, text: readFileSync(join(source, name), "latin1"), module: name === "PLAIN.ASM" }));
rmSync(source, { recursive: true, force: true });
const lines = workspaceFiles.reduce((n, f) => n + f.text.split("\n").length - 1, 0);

let executablePath = process.env.ZARN_CHROMIUM;
for (const dir of (process.env.PATH || "").split(delimiter)) {
  if (executablePath) break;
  try {
    accessSync(join(dir, "chromium"), constants.X_OK);
    executablePath = join(dir, "chromium");
  } catch {
    // not here
  }
}
if (!executablePath) {
  console.log("no chromium on PATH: the worker's time is not measured");
  process.exit(0);
}
const { chromium } = createRequire(join(repo, "web/package.json"))("playwright-core");
const { url, server } = await serve(webDir);
const browser = await chromium.launch({
  executablePath,
  args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
try {
  const page = await browser.newPage();
  await page.goto(url);
  const times = await page.evaluate(
    async ({ files, runs }) => {
      const worker = new Worker("worker.js");
      await new Promise((ok) => worker.addEventListener("message", (e) => e.data.type === "ready" && ok(), { once: false }));
      const settings = { epoch: "0", assembler: "", output: "", link: {} };
      const out = [];
      for (let id = 1; id <= runs; ++id) {
        const sent = performance.now();
        const result = await new Promise((ok) => {
          worker.onmessage = (e) => e.data.id === id && ok(e.data);
          worker.postMessage({ id, workspace: { files, settings } });
        });
        if (result.type !== "built") throw new Error(result.message);
        const r = result.result;
        if (r.modules[0].status !== 0 || r.link.status !== 0) throw new Error(r.console);
        out.push({ worker: r.milliseconds, roundTrip: performance.now() - sent });
      }
      worker.terminate();
      return out;
    },
    { files: workspaceFiles, runs },
  );
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const best = (xs) => Math.min(...xs);
  const w = times.map((t) => t.worker);
  const rt = times.map((t) => t.roundTrip);
  console.log(`| source lines | runs | worker best ms | worker median ms | round trip median ms |`);
  console.log(`|---:|---:|---:|---:|---:|`);
  console.log(`| ${lines} | ${runs} | ${best(w).toFixed(1)} | ${median(w).toFixed(1)} | ${median(rt).toFixed(1)} |`);
  console.log(`\nevery run, ms: ${w.map((t) => t.toFixed(1)).join(" ")}`);
  console.log(`(the first run includes the worker's warm-up: ${w[0].toFixed(1)} ms)`);
} finally {
  await browser.close();
  server.close();
}
