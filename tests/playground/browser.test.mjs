// The playground in a real browser: headless Chromium (found on PATH, or in
// ZARN_CHROMIUM) driven by playwright-core against the built page served on
// 127.0.0.1. A program with an error shows its marker, the fixed program its
// listing and HEX, the downloaded HEX is the native linker's, and a share link
// opened in a new page gives the same workspace.
//
// Environment (set by CTest): ZARN_REPO, ZARN_WEB_DIR, ZARNASM, ZARNLINK.
// Exits with 77 (skipped) when no Chromium is installed.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { accessSync, constants, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { serve } from "./serve.mjs";

const repo = process.env.ZARN_REPO;
const webDir = process.env.ZARN_WEB_DIR;

/// The Chromium to drive: ZARN_CHROMIUM, else chromium or chromium-browser on PATH.
function findChromium() {
  if (process.env.ZARN_CHROMIUM) return process.env.ZARN_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not here
      }
    }
  }
  return null;
}

const executablePath = findChromium();
if (!executablePath) {
  console.log("notice: no chromium on PATH; the browser test is skipped");
  process.exit(77);
}
const { chromium } = createRequire(join(repo, "web/package.json"))("playwright-core");

const EPOCH = "1767225600";
const PROGRAM_WITH_ERROR = [
  "       IDT  'TRY'",
  "       PSEG",
  "START  CLR  A",
  "       MOV  %>41,B",
  "       JMP  NOWHERE",
  "       PEND",
  "       END  START",
];
const FIXED_LINE = "       JMP  START";

let browser;
let server;
let userDataDir;

before(async () => {
  server = await serve(webDir);
  userDataDir = mkdtempSync(join(tmpdir(), "zarn-chromium-"));
  browser = await chromium.launchPersistentContext(userDataDir, {
    executablePath,
    headless: true,
    acceptDownloads: true,
    args: [
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
});

after(async () => {
  await browser?.close();
  server?.server.close();
  if (userDataDir) rmSync(userDataDir, { recursive: true, force: true });
});

async function openPage(url) {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  page.on("requestfailed", (r) => problems.push(`request failed: ${r.url()}`));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready === "1");
  await waitForBuild(page);
  return { page, problems };
}

/// Waits until the status line reports a finished build; returns it.
async function waitForBuild(page) {
  await page.waitForFunction(() => /module\(s\)/.test(document.getElementById("status").textContent));
  return page.textContent("#status");
}

async function outputOf(page, tab) {
  await page.click(`#tabs button[data-tab="${tab}"]`);
  return page.textContent("#output-text");
}

/// Replaces the open file's text by typing `lines`, then waits for the build.
async function typeProgram(page, lines) {
  await page.click("#editor .cm-content");
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  await page.keyboard.type(lines.join("\n") + "\n");
  await page.waitForFunction(() => document.getElementById("status").textContent === "editing…").catch(() => {});
  return waitForBuild(page);
}

test("a program typed with an error, fixed, downloaded and shared", async () => {
  const { page, problems } = await openPage(server.url);
  const served = server.requests.length;

  // A workspace of one module, the date fixed.
  await page.fill("#epoch", EPOCH);
  await page.fill("#output", "");
  page.once("dialog", (d) => d.accept("try.asm"));
  await page.click("#new-file");
  for (const name of ["demo.asm", "conio.asm"]) {
    await page.click(`#files button[data-file="${name}"]`);
    await page.uncheck("#module");
  }
  await page.click('#files button[data-file="try.asm"]');
  assert.equal(await page.isChecked("#module"), true);

  let status = await typeProgram(page, PROGRAM_WITH_ERROR);
  assert.match(status, /1 module\(s\), [1-9]\d* error\(s\)/);
  // The marker lies on the undefined name, line 5 column 13, and tells why on hover.
  const marker = page.locator(".cm-lintRange-error").first();
  await marker.waitFor();
  const place = await marker.evaluate((el) => {
    const lines = [...document.querySelectorAll("#editor .cm-line")];
    const line = lines.find((l) => l.contains(el));
    const before = document.createRange();
    before.setStart(line, 0);
    before.setEndBefore(el);
    return [lines.indexOf(line) + 1, before.toString().length + 1];
  });
  assert.deepEqual(place, [5, 13]);
  assert.equal(await marker.textContent(), "NOWHERE");
  await marker.hover();
  const tooltip = page.locator(".cm-tooltip-lint");
  await tooltip.waitFor();
  assert.match(await tooltip.textContent(), /UNDEFINED SYMBOL 'NOWHERE'/);
  assert.match(await tooltip.textContent(), /line 5 column 13/);
  assert.match(await page.textContent('#files button[data-file="try.asm"] .badge'), /^[1-9]/);

  // The fixed program: no marker, a listing and a HEX file.
  await page.click("#editor .cm-content");
  await page.keyboard.press("Control+End");
  for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Home");
  await page.keyboard.press("Shift+End");
  await page.keyboard.type(FIXED_LINE);
  status = await waitForBuild(page);
  assert.match(status, /1 module\(s\), 0 error\(s\), 0 warning\(s\), linked/);
  assert.equal(await page.locator(".cm-lintRange-error").count(), 0);
  const listing = await outputOf(page, "listing");
  assert.match(listing, /JMP  START/);
  assert.match(listing, /01-01-26/, "the listing carries the date of the setting");
  const hexShown = await outputOf(page, "hex");
  assert.match(hexShown, /^:[0-9A-F]+\n/);

  // The downloaded HEX is the native linker's.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  assert.equal(download.suggestedFilename(), "try.hex");
  const downloaded = readFileSync(await download.path());
  const tmp = mkdtempSync(join(tmpdir(), "zarn-browser-"));
  try {
    const source = [...PROGRAM_WITH_ERROR.slice(0, 4), FIXED_LINE, ...PROGRAM_WITH_ERROR.slice(5)].join("\n") + "\n";
    writeFileSync(join(tmp, "try.asm"), source);
    const env = { PATH: process.env.PATH, SOURCE_DATE_EPOCH: EPOCH };
    const asm = spawnSync(process.env.ZARNASM, ["-q", "-o", "try.mpo", "try.asm"], { cwd: tmp, env });
    assert.equal(asm.status, 0, asm.stderr.toString());
    const link = spawnSync(process.env.ZARNLINK, ["-o", "try.hex", "try.mpo"], { cwd: tmp, env });
    assert.equal(link.status, 0, link.stderr.toString());
    assert.ok(Buffer.compare(downloaded, readFileSync(join(tmp, "try.hex"))) === 0, "the download is the native HEX");
    assert.equal(hexShown, downloaded.toString("latin1"));
  } finally {
    rmSync(tmp, { recursive: true, force: true });
  }

  // A share link opened in a new page gives the same workspace and the same outputs.
  await page.click("#share");
  await page.waitForFunction(() => document.getElementById("share-link").value !== "");
  const link = await page.inputValue("#share-link");
  assert.match(link, /#w=[A-Za-z0-9_-]+$/);
  const workspaceOf = (p) =>
    p.evaluate(() => ({
      files: [...document.querySelectorAll("#files button")].map((b) => [b.dataset.file, b.classList.contains("module")]),
      open: document.querySelector("#files button.current").dataset.file,
      text: document.querySelector("#editor .cm-content").innerText,
      epoch: document.getElementById("epoch").value,
    }));
  const original = await workspaceOf(page);
  // Typing, building, downloading and sharing fetched nothing.
  assert.deepEqual(server.requests.slice(served), [], "no request after the page loaded");
  const shared = await openPage(link);
  assert.deepEqual(await workspaceOf(shared.page), original);
  assert.equal(await outputOf(shared.page, "hex"), hexShown);
  assert.equal(await outputOf(shared.page, "listing"), listing);
  await shared.page.close();

  assert.deepEqual(problems.concat(shared.problems), []);
  await page.close();
});

test("the page shows the version it was built from and highlights from the generated tables", async () => {
  const { page } = await openPage(server.url);
  assert.notEqual((await page.textContent("#version")).trim(), "");
  assert.match(await page.textContent("#tool-versions"), /ASSEMBLER.*zarnlink/);
  // demo.asm: a mnemonic, a directive and a comment line each get their own style.
  const styleOf = (text) =>
    page.evaluate((t) => {
      const span = [...document.querySelectorAll("#editor .cm-line span")].find((s) => s.textContent === t);
      return span ? span.className : null;
    }, text);
  const mnemonic = await styleOf("CLR");
  const directive = await styleOf("PSEG");
  assert.ok(mnemonic && directive && mnemonic !== directive, `${mnemonic} / ${directive}`);
  await page.close();
});
