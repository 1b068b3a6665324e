// Writes the playground's static folder: the page and its worker bundled by esbuild,
// the toolchain module, the bundled examples and the generated highlighting.
//
//   node build.mjs --out DIR --wasm zarn.js --highlight zarnasm-highlight.js
//                  --examples EXAMPLES_DIR --version TEXT
import { build } from "esbuild";
import { copyFileSync, mkdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const here = dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
  options: {
    out: { type: "string" },
    wasm: { type: "string" },
    highlight: { type: "string" },
    examples: { type: "string" },
    version: { type: "string", default: "" },
  },
});
for (const key of ["out", "wasm", "highlight", "examples"]) {
  if (!values[key]) {
    console.error(`build.mjs: --${key} is missing`);
    process.exit(2);
  }
}

/// The workspaces of examples.json with the text of each file.
function examples() {
  const manifest = JSON.parse(readFileSync(join(here, "examples.json"), "utf8"));
  return manifest.workspaces.map((w) => ({
    name: w.name,
    title: w.title,
    settings: w.settings,
    files: w.files.map((f) => ({
      name: f.name,
      module: f.module,
      text: readFileSync(join(values.examples, w.root || "", f.name), "utf8"),
    })),
  }));
}

// The two generated inputs are imported by name.
const generated = {
  name: "zarnasm-generated",
  setup(b) {
    b.onResolve({ filter: /^zarnasm-highlight$/ }, () => ({ path: values.highlight }));
    b.onResolve({ filter: /^zarnasm-examples$/ }, () => ({ path: "examples", namespace: "zarnasm" }));
    b.onLoad({ filter: /.*/, namespace: "zarnasm" }, () => ({
      contents: JSON.stringify(examples()),
      loader: "json",
    }));
  },
};

mkdirSync(values.out, { recursive: true });
await build({
  entryPoints: { main: join(here, "src/main.js"), worker: join(here, "src/worker.js") },
  outdir: values.out,
  bundle: true,
  format: "iife",
  minify: true,
  target: "es2020",
  legalComments: "none",
  define: { ZARN_VERSION: JSON.stringify(values.version) },
  plugins: [generated],
  logLevel: "warning",
});
for (const file of ["index.html", "style.css"]) copyFileSync(join(here, file), join(values.out, file));
copyFileSync(values.wasm, join(values.out, "zarn.js"));
