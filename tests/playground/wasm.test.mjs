// The playground's WebAssembly module against the native programs: every golden
// source (in the dialogue, as its case runs it) and every bundled example (through
// the page's own build steps) is assembled and linked by both, and every file, the
// console, standard error and the exit status must be the same byte for byte.
//
// Environment (set by CTest): ZARN_REPO, ZARN_WEB_DIR (the built playground),
// ZARNASM and ZARNLINK (the native programs).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, relative } from "node:path";

const repo = process.env.ZARN_REPO;
const webDir = process.env.ZARN_WEB_DIR;
const native = { zarnasm: process.env.ZARNASM, zarnlink: process.env.ZARNLINK };
for (const [name, value] of Object.entries({ ZARN_REPO: repo, ZARN_WEB_DIR: webDir, ...native })) {
  assert.ok(value, `${name} is not set`);
}
const { build } = await import(join(repo, "web/src/build.js"));
const createZarn = createRequire(import.meta.url)(join(webDir, "zarn.js"));
const zarn = await createZarn();

// The clock of both sides: the native programs read SOURCE_DATE_EPOCH.
const EPOCH = 1767225600; // 2026-01-01 00:00:00 UTC

/// Every file below `dir` by its name relative to `dir` ('/' between folders).
function filesBelow(dir) {
  const files = new Map();
  const walk = (d) => {
    for (const entry of readdirSync(d)) {
      const path = join(d, entry);
      if (statSync(path).isDirectory()) walk(path);
      else files.set(relative(dir, path).split("\\").join("/"), readFileSync(path));
    }
  };
  walk(dir);
  return files;
}

function writeFiles(dir, files) {
  for (const [name, bytes] of files) {
    mkdirSync(dirname(join(dir, name)), { recursive: true });
    writeFileSync(join(dir, name), bytes);
  }
}

/// Runs a native program in `dir` with the fixed clock.
function runNative(tool, args, dir) {
  const r = spawnSync(native[tool], args, {
    cwd: dir,
    env: { PATH: process.env.PATH, SOURCE_DATE_EPOCH: String(EPOCH) },
    input: "",
  });
  assert.equal(r.error, undefined, `${tool} could not be run`);
  return { status: r.status, console: r.stdout.toString("latin1"), errors: r.stderr.toString("latin1") };
}

const latin1 = (bytes) => Buffer.from(bytes).toString("latin1");

function workspaceFiles(ws) {
  const files = new Map();
  for (const name of ws.fileNames()) files.set(name, Buffer.from(ws.file(name)));
  return files;
}

/// Both file sets hold the same names with the same bytes.
function assertSameFiles(actual, expected, what) {
  assert.deepEqual([...actual.keys()].sort(), [...expected.keys()].sort(), `${what}: the files written`);
  for (const [name, bytes] of expected) {
    assert.ok(Buffer.compare(actual.get(name), bytes) === 0, `${what}: ${name} differs from the native build's`);
  }
}

function goldenCases() {
  const root = join(repo, "tests/data/golden");
  return readdirSync(root).filter((d) => statSync(join(root, d)).isDirectory()).sort();
}

test("every golden source assembles and links as the native programs do", async (t) => {
  const cases = goldenCases();
  assert.ok(cases.length > 10, "the golden cases are found");
  const ws = new zarn.Workspace();
  for (const name of cases) {
    await t.test(name, () => {
      const dir = join(repo, "tests/data/golden", name);
      assert.ok(!existsSync(join(dir, "replies")), "a case with console replies needs an interactive console");
      const inputs = filesBelow(join(dir, "input"));
      const args = readFileSync(join(dir, "args"), "utf8").split(/\s+/).filter(Boolean);
      const tmp = mkdtempSync(join(tmpdir(), "zarn-wasm-"));
      try {
        writeFiles(tmp, inputs);
        ws.clearFiles();
        for (const [file, bytes] of inputs) ws.putFile(file, bytes);
        assert.ok(ws.setClock(EPOCH));
        ws.takeConsole();
        ws.takeErrors();

        const assembled = runNative("zarnasm", args, tmp);
        const status = ws.assemble(args);
        assert.equal(status, assembled.status, "exit status");
        assert.equal(latin1(ws.takeConsole()), assembled.console, "console");
        assert.equal(latin1(ws.takeErrors()), assembled.errors, "standard error");
        assertSameFiles(workspaceFiles(ws), filesBelow(tmp), "assembly");

        // Every object written, linked to Intel HEX with a map and a symbol file,
        // and to S-records.
        const objects = [...filesBelow(tmp).keys()].filter((f) => /\.MPO$/i.test(f)).sort();
        if (objects.length === 0) return;
        for (const linkArgs of [
          ["-o", "OUT.HEX", "-m", "OUT.MAP", "-s", "OUT.SYM", ...objects],
          ["-f", "srec", "-o", "OUT.S19", ...objects],
        ]) {
          const linked = runNative("zarnlink", linkArgs, tmp);
          assert.equal(ws.link(linkArgs), linked.status, "link exit status");
          assert.equal(latin1(ws.takeConsole()), linked.console, "link console");
          assert.equal(latin1(ws.takeErrors()), linked.errors, "link standard error");
        }
        assertSameFiles(workspaceFiles(ws), filesBelow(tmp), "link");
      } finally {
        rmSync(tmp, { recursive: true, force: true });
      }
    });
  }
});

test("every linker golden run links as the native linker does", async (t) => {
  const root = join(repo, "tests/data/link");
  const cases = readdirSync(root).filter((d) => statSync(join(root, d)).isDirectory()).sort();
  assert.ok(cases.length > 5, "the linker goldens are found");
  const ws = new zarn.Workspace();
  for (const name of cases) {
    await t.test(name, () => {
      const dir = join(root, name);
      const inputs = new Map(
        readdirSync(dir)
          .filter((f) => f !== "runs" && statSync(join(dir, f)).isFile())
          .map((f) => [f, readFileSync(join(dir, f))]),
      );
      const runs = readFileSync(join(dir, "runs"), "utf8").split("\n").filter(Boolean);
      // Each run on fresh copies of the inputs, as the golden test runs them.
      for (const line of runs) {
        const args = line.split(" ").filter(Boolean);
        const tmp = mkdtempSync(join(tmpdir(), "zarn-wasm-"));
        try {
          writeFiles(tmp, inputs);
          ws.clearFiles();
          for (const [file, bytes] of inputs) ws.putFile(file, bytes);
          assert.ok(ws.setClock(EPOCH));
          const linked = runNative("zarnlink", args, tmp);
          assert.equal(ws.link(args), linked.status, `${line}: exit status`);
          assert.equal(latin1(ws.takeConsole()), linked.console, `${line}: console`);
          assert.equal(latin1(ws.takeErrors()), linked.errors, `${line}: standard error`);
          assertSameFiles(workspaceFiles(ws), filesBelow(tmp), line);
        } finally {
          rmSync(tmp, { recursive: true, force: true });
        }
      }
    });
  }
});

test("every bundled example builds in the page's steps as the native programs do", async (t) => {
  const manifest = JSON.parse(readFileSync(join(repo, "web/examples.json"), "utf8"));
  const ws = new zarn.Workspace();
  for (const example of manifest.workspaces) {
    await t.test(example.name, () => {
      const root = join(repo, "examples", example.root || "");
      const files = example.files.map((f) => ({ name: f.name, module: f.module, bytes: readFileSync(join(root, f.name)) }));
      const settings = { epoch: String(EPOCH), assembler: example.settings.assembler, output: example.settings.output, link: example.settings.link };
      const result = build(ws, { files, settings });
      assert.ok(result.modules.length >= 2, "the modules are assembled");
      assert.ok(result.modules.every((m) => m.status === 0), "the example assembles cleanly");
      assert.equal(result.link.status, 0, "the example links");
      for (const kind of ["hex", "srec", "map", "sym"]) assert.ok(result.outputs[kind], `${kind} is written`);

      const tmp = mkdtempSync(join(tmpdir(), "zarn-wasm-"));
      try {
        writeFiles(tmp, files.map((f) => [f.name, f.bytes]));
        for (const c of result.commands) {
          const r = runNative(c.tool, c.args, tmp);
          assert.equal(c.status, r.status, `${c.tool} ${c.args.join(" ")}: exit status`);
          assert.equal(c.console, r.console, `${c.tool}: console`);
          assert.equal(c.errors, r.errors, `${c.tool}: standard error`);
        }
        assertSameFiles(workspaceFiles(ws), filesBelow(tmp), example.name);
      } finally {
        rmSync(tmp, { recursive: true, force: true });
      }
    });
  }
});

test("a memory description of the workspace places the link and writes its images", async (t) => {
  const root = join(repo, "examples");
  const files = ["demo.asm", "conio.asm", "defs.asm"].map((name) => ({
    name,
    module: name !== "defs.asm",
    bytes: readFileSync(join(root, name)),
  }));
  const ws = new zarn.Workspace();
  const cases = [
    ["memory ROM start=0xF000 size=0x1000 file=rom.bin\nplace program ROM\nplace data ROM\n", 0],
    ["memory ROM start=0xF000 size=0x10 file=rom.bin\nplace program ROM\nplace data ROM\n", 1],
    ["memory ROM start=0xF000\nplace program ROM\n", 2],
  ];
  for (const [description, status] of cases) {
    await t.test(description.split("\n")[0], () => {
      const workspace = [...files, { name: "rom.cfg", module: false, text: description }];
      const result = build(ws, { files: workspace, settings: { epoch: String(EPOCH), output: "rom", link: { memory: "rom.cfg" } } });
      assert.equal(result.link.status, status);
      assert.ok(result.commands[2].args.includes("-C"));
      if (status === 0) {
        assert.deepEqual(result.others.map((f) => f.name), ["rom.bin"]);
        assert.equal(result.others[0].bytes.length, 0x1000);
        assert.match(result.commands[2].console, /ROM/, "the memory usage is shown");
      } else {
        assert.deepEqual(result.others, []);
        assert.ok(result.diagnostics.some((d) => d.tool === "zarnlink" && d.severity === "error"));
      }
      if (status === 2) assert.ok(result.diagnostics.some((d) => d.file === "rom.cfg" && d.line === 1), "marked in rom.cfg");
      const tmp = mkdtempSync(join(tmpdir(), "zarn-wasm-"));
      try {
        writeFiles(tmp, workspace.map((f) => [f.name, f.bytes ?? Buffer.from(f.text)]));
        for (const c of result.commands) {
          const r = runNative(c.tool, c.args, tmp);
          assert.equal(c.status, r.status);
          assert.equal(c.console + c.errors, r.console + r.errors);
        }
        assertSameFiles(workspaceFiles(ws), filesBelow(tmp), "memory description");
      } finally {
        rmSync(tmp, { recursive: true, force: true });
      }
    });
  }
});

test("a source with errors gives the native diagnostics, parsed for the markers", () => {
  const ws = new zarn.Workspace();
  const files = [{ name: "bad.asm", module: true, text: "       IDT  'BAD'\n       CLR  Q\n       FOO  1\n       END\n" }];
  const result = build(ws, { files, settings: { epoch: "0", link: {} } });
  const tmp = mkdtempSync(join(tmpdir(), "zarn-wasm-"));
  try {
    writeFileSync(join(tmp, "bad.asm"), files[0].text);
    const r = runNative("zarnasm", result.commands[0].args, tmp);
    assert.equal(result.commands[0].errors, r.errors);
    assert.ok(Buffer.compare(Buffer.from(ws.file("bad.diagnostics.json")), readFileSync(join(tmp, "bad.diagnostics.json"))) === 0);
    assert.equal(result.modules[0].status, 1);
    assert.equal(result.link.status, null, "a module with errors is not linked");
    const errors = result.diagnostics.filter((d) => d.severity === "error");
    assert.deepEqual(
      errors.map((d) => [d.file, d.line, d.column, d.endColumn, d.message]),
      [
        ["bad.asm", 2, 13, 14, "UNDEFINED SYMBOL 'Q'"],
        ["bad.asm", 3, 8, 11, "INVALID OPCODE 'FOO'"],
      ],
    );
  } finally {
    rmSync(tmp, { recursive: true, force: true });
  }
});

test("an error inside a macro carries the call as a note", () => {
  const ws = new zarn.Workspace();
  const text = "       IDT  'M'\nPUT    $MACRO V\n       MOV  %:V:,NOPE\n       $END\n       PUT  1\n       END\n";
  const result = build(ws, { files: [{ name: "m.asm", module: true, text }], settings: { epoch: "0", link: {} } });
  assert.deepEqual(
    result.diagnostics.map((d) => [d.line, d.column, d.message, d.notes.map((n) => [n.file, n.line, n.column, n.message])]),
    [[3, 16, "UNDEFINED SYMBOL 'NOPE'", [["m.asm", 5, 8, "in expansion of macro PUT"]]]],
  );
});

test("the clock setting decides the listing's date, as SOURCE_DATE_EPOCH does", () => {
  const ws = new zarn.Workspace();
  const files = [{ name: "t.asm", module: true, text: "       IDT  'T'\n       END\n" }];
  const listing = (epoch) => latin1(build(ws, { files, settings: { epoch, link: {} } }).modules[0].listing);
  const first = listing("1767225600");
  assert.match(first, /01-01-26/);
  assert.equal(listing("1767225600"), first, "the same setting gives the same bytes");
  assert.notEqual(listing("1767312000"), first, "another date gives another listing");
  assert.equal(ws.setClock(-1), false);
  assert.equal(ws.setClock(1e15), false);
});
