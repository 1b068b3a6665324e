// The playground page: a workspace of files in a CodeMirror editor, built by the
// toolchain's WebAssembly module in a worker at every pause in typing, with the
// outputs in tabs, the diagnostics as markers, downloads and share links.
import { EditorState } from "@codemirror/state";
import {
  EditorView,
  keymap,
  lineNumbers,
  drawSelection,
  highlightActiveLine,
  highlightActiveLineGutter,
} from "@codemirror/view";
import { StreamLanguage, syntaxHighlighting, HighlightStyle } from "@codemirror/language";
import { defaultKeymap, history, historyKeymap, insertNewline } from "@codemirror/commands";
import { setDiagnostics, lintGutter } from "@codemirror/lint";
import { tags } from "@lezer/highlight";
import { zarnasm } from "zarnasm-highlight";
import bundled from "zarnasm-examples";
import { diagnosticText, epochSeconds } from "./build.js";
import { encodeWorkspace, decodeWorkspace } from "./share.js";

/* global ZARN_VERSION */
const PAUSE_MS = 300;
const DEFAULT_EPOCH = "0";

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder();

const highlight = HighlightStyle.define([
  { tag: tags.comment, color: "#6a737d", fontStyle: "italic" },
  { tag: tags.labelName, color: "#6f42c1", fontWeight: "bold" },
  { tag: tags.operatorKeyword, color: "#005cc5", fontWeight: "bold" },
  { tag: tags.keyword, color: "#d73a49" },
  { tag: tags.macroName, color: "#b31d28", fontWeight: "bold" },
  { tag: tags.attributeName, color: "#e36209" },
  { tag: tags.special(tags.variableName), color: "#22863a" },
  { tag: tags.number, color: "#098658" },
  { tag: tags.string, color: "#a31515" },
]);

const language = StreamLanguage.define(zarnasm);

/// The page's state: the workspace (what a share link holds) and the view of it.
const page = {
  workspace: null,
  states: new Map(), // file name -> EditorState
  result: null,
  diagnostics: new Map(), // file name -> [diagnostic]
  outputTab: "listing",
  outputModule: 0,
  outputOther: 0,
  buildId: 0,
  timer: null,
  view: null,
  worker: null,
};

function defaultSettings() {
  return { epoch: DEFAULT_EPOCH, assembler: "", output: "", link: { memory: "", program: "", data: "", common: "", entry: "", extra: "" } };
}

function exampleWorkspace(name) {
  const example = bundled.find((w) => w.name === name) || bundled[0];
  const settings = defaultSettings();
  settings.assembler = example.settings.assembler || "";
  settings.output = example.settings.output || "";
  Object.assign(settings.link, example.settings.link || {});
  return {
    files: example.files.map((f) => ({ name: f.name, text: f.text, module: f.module })),
    settings,
    current: example.files[0].name,
  };
}

/// A workspace read from a share link, with every field the page needs.
function normalised(ws) {
  const settings = defaultSettings();
  Object.assign(settings, ws.settings || {});
  settings.link = Object.assign(defaultSettings().link, (ws.settings && ws.settings.link) || {});
  const files = (ws.files || []).map((f) => ({ name: String(f.name), text: String(f.text ?? ""), module: !!f.module }));
  if (files.length === 0) files.push({ name: "main.asm", text: "", module: true });
  const current = files.some((f) => f.name === ws.current) ? ws.current : files[0].name;
  return { files, settings, current };
}

// ---------------------------------------------------------------- editor

function stateFor(file) {
  return EditorState.create({
    doc: file.text,
    extensions: [
      lineNumbers(),
      highlightActiveLineGutter(),
      history(),
      drawSelection(),
      highlightActiveLine(),
      // A memory description is no assembly source.
      ...(/\.cfg$/i.test(file.name) ? [] : [language, syntaxHighlighting(highlight)]),
      lintGutter(),
      // Fields start at fixed columns: a new line starts at column 1.
      keymap.of([{ key: "Enter", run: insertNewline }, ...defaultKeymap, ...historyKeymap]),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) {
          file.text = update.state.doc.toString();
          scheduleBuild();
        }
      }),
    ],
  });
}

function currentFile() {
  return page.workspace.files.find((f) => f.name === page.workspace.current);
}

function openFile(name) {
  const old = currentFile();
  if (old && page.view) page.states.set(old.name, page.view.state);
  page.workspace.current = name;
  const file = currentFile();
  if (!page.states.has(name)) page.states.set(name, stateFor(file));
  page.view.setState(page.states.get(name));
  showMarkers();
  renderFiles();
}

function loadWorkspace(ws) {
  page.workspace = normalised(ws);
  page.states = new Map();
  page.diagnostics = new Map();
  if (!page.view) page.view = new EditorView({ parent: $("editor") });
  page.states.set(page.workspace.current, stateFor(currentFile()));
  page.view.setState(page.states.get(page.workspace.current));
  renderSettings();
  renderFiles();
  buildNow();
}

// ---------------------------------------------------------------- files

function renderFiles() {
  const bar = $("files");
  bar.textContent = "";
  for (const f of page.workspace.files) {
    const b = document.createElement("button");
    b.className = "file" + (f.name === page.workspace.current ? " current" : "");
    b.dataset.file = f.name;
    b.textContent = f.name;
    const count = (page.diagnostics.get(f.name) || []).filter((d) => d.severity === "error").length;
    if (count > 0) {
      const badge = document.createElement("span");
      badge.className = "badge";
      badge.textContent = String(count);
      b.append(badge);
    }
    b.title = f.module ? "assembled and linked" : "read by COPY or MLIB";
    if (f.module) b.classList.add("module");
    b.onclick = () => openFile(f.name);
    bar.append(b);
  }
  $("module").checked = !!currentFile().module;
}

function validName(name) {
  return name && !/^\s|\s$|^\/|\.\.|\\/.test(name);
}

function addFile() {
  const name = prompt("Name of the new file (folders with /):", "new.asm");
  if (!validName(name)) return;
  if (page.workspace.files.some((f) => f.name === name)) return openFile(name);
  page.workspace.files.push({ name, text: "", module: /\.asm$/i.test(name) });
  openFile(name);
  scheduleBuild();
}

function renameFile() {
  const file = currentFile();
  const name = prompt("New name of " + file.name + ":", file.name);
  if (!validName(name) || name === file.name || page.workspace.files.some((f) => f.name === name)) return;
  page.states.set(name, page.view.state);
  page.states.delete(file.name);
  file.name = name;
  page.workspace.current = name;
  renderFiles();
  scheduleBuild();
}

function deleteFile() {
  if (page.workspace.files.length === 1) return;
  const file = currentFile();
  if (!confirm("Delete " + file.name + "?")) return;
  page.workspace.files = page.workspace.files.filter((f) => f !== file);
  page.states.delete(file.name);
  page.workspace.current = page.workspace.files[0].name;
  page.view.setState(page.states.get(page.workspace.current) || stateFor(currentFile()));
  page.states.set(page.workspace.current, page.view.state);
  showMarkers();
  renderFiles();
  scheduleBuild();
}

// ---------------------------------------------------------------- settings

const SETTINGS = [
  ["epoch", (s) => s, "epoch"],
  ["assembler", (s) => s, "assembler"],
  ["output", (s) => s, "output"],
  ["program", (s) => s.link, "program"],
  ["data", (s) => s.link, "data"],
  ["common", (s) => s.link, "common"],
  ["entry", (s) => s.link, "entry"],
  ["link-extra", (s) => s.link, "extra"],
  ["memory", (s) => s.link, "memory"],
];

function renderSettings() {
  for (const [id, part, key] of SETTINGS) $(id).value = part(page.workspace.settings)[key] || "";
  showDate();
}

function showDate() {
  const seconds = epochSeconds(page.workspace.settings.epoch);
  const shown = $("epoch-date");
  if (seconds === null) {
    shown.textContent = "not a whole number of seconds: the clock stays at 1970-01-01";
    shown.className = "invalid";
  } else {
    const date = new Date(seconds * 1000);
    shown.textContent = isNaN(date) ? "" : date.toISOString().replace("T", " ").replace(".000Z", " UTC");
    shown.className = "";
  }
}

function bindSettings() {
  for (const [id, part, key] of SETTINGS) {
    $(id).addEventListener("input", () => {
      part(page.workspace.settings)[key] = $(id).value;
      if (id === "epoch") showDate();
      scheduleBuild();
    });
  }
  $("module").addEventListener("change", () => {
    currentFile().module = $("module").checked;
    renderFiles();
    scheduleBuild();
  });
}

// ---------------------------------------------------------------- building

function scheduleBuild() {
  clearTimeout(page.timer);
  $("status").textContent = "editing…";
  page.timer = setTimeout(buildNow, PAUSE_MS);
}

function buildNow() {
  clearTimeout(page.timer);
  const id = ++page.buildId;
  $("status").textContent = "building…";
  page.worker.postMessage({ id, workspace: { files: page.workspace.files, settings: page.workspace.settings } });
}

/// The workspace file a diagnostic names: the name itself, else the one equal to it
/// ignoring case, else one whose name ends with it.
function workspaceName(name) {
  const files = page.workspace.files.map((f) => f.name);
  return (
    files.find((f) => f === name) ||
    files.find((f) => f.toLowerCase() === name.toLowerCase()) ||
    files.find((f) => f.toLowerCase().endsWith("/" + name.toLowerCase())) ||
    null
  );
}

function onBuilt(result) {
  page.result = result;
  page.diagnostics = new Map();
  const mark = (d) => {
    const name = d.file ? workspaceName(d.file) : null;
    if (!name || d.line === 0) return;
    if (!page.diagnostics.has(name)) page.diagnostics.set(name, []);
    page.diagnostics.get(name).push(d);
  };
  for (const d of result.diagnostics) {
    mark(d);
    // A note (the macro call an error came from, say) is marked where it points.
    for (const n of d.notes) {
      const about = `${d.file}:${d.line}: ${d.severity}: ${d.message}`;
      mark({ ...n, tool: d.tool, severity: "info", message: `note: ${n.message}\n(${about})`, notes: [] });
    }
  }
  const errors = result.diagnostics.filter((d) => d.severity === "error").length;
  const warnings = result.diagnostics.filter((d) => d.severity === "warning").length;
  const linked = result.link.status === 0 ? "linked" : result.link.status === null ? "not linked" : "link failed";
  $("status").textContent =
    `${result.modules.length} module(s), ${errors} error(s), ${warnings} warning(s), ${linked}` +
    ` — ${result.milliseconds.toFixed(1)} ms`;
  $("status").className = errors > 0 ? "errors" : "";
  showMarkers();
  renderFiles();
  renderOutputs();
}

function showMarkers() {
  if (!page.view) return;
  const doc = page.view.state.doc;
  const list = [];
  for (const d of page.diagnostics.get(page.workspace.current) || []) {
    if (d.line > doc.lines) continue;
    const line = doc.line(d.line);
    // Without a column the marker covers the statement, its leading blanks left out.
    let from = line.from + /^\s*/.exec(line.text)[0].length;
    let to = line.to;
    if (d.column > 0) {
      from = Math.min(line.from + d.column - 1, line.to);
      if (d.endColumn > d.column) {
        to = Math.min(line.from + d.endColumn - 1, line.to);
      } else {
        const word = /^\S*/.exec(line.text.slice(from - line.from))[0].length;
        to = from + Math.max(word, Math.min(1, line.to - from));
      }
    }
    const notes = d.notes.map((n) => `\nnote: ${n.file ? `${n.file}:${n.line}: ` : ""}${n.message}`);
    list.push({
      from,
      to,
      severity: d.severity === "warning" || d.severity === "info" ? d.severity : "error",
      message: d.message + notes.join(""),
      source: d.column > 0 ? `${d.tool}, line ${d.line} column ${d.column}` : `${d.tool}, line ${d.line}`,
    });
  }
  page.view.dispatch(setDiagnostics(page.view.state, list));
}

// ---------------------------------------------------------------- outputs

const TABS = [
  ["listing", "Listing"],
  ["object", "Object module"],
  ["hex", "Intel HEX"],
  ["srec", "S-records"],
  ["map", "Map"],
  ["sym", "Symbols"],
  ["others", "Other files"],
  ["messages", "Messages"],
];

/// The shown output: {name, bytes} or {text} for the messages, null when absent.
function shownOutput() {
  const r = page.result;
  if (!r) return null;
  const tab = page.outputTab;
  if (tab === "messages") {
    const found = r.diagnostics.map((d) => diagnosticText(d) + "\n").join("");
    const text = (found ? `${found}\n` : "No diagnostics.\n\n") + "The runs, as on the command line:\n" + r.console;
    return { name: "messages.txt", bytes: new TextEncoder().encode(text) };
  }
  if (tab === "others") {
    const other = r.others[Math.min(page.outputOther, r.others.length - 1)];
    return other || null;
  }
  if (tab === "listing" || tab === "object") {
    const m = r.modules[Math.min(page.outputModule, r.modules.length - 1)];
    if (!m) return null;
    const bytes = tab === "listing" ? m.listing : m.object;
    return bytes ? { name: tab === "listing" ? m.listingName : m.objectName, bytes } : null;
  }
  return r.outputs[tab] || null;
}

function renderOutputs() {
  const tabs = $("tabs");
  tabs.textContent = "";
  for (const [key, title] of TABS) {
    const b = document.createElement("button");
    b.textContent = title;
    b.dataset.tab = key;
    b.className = key === page.outputTab ? "current" : "";
    b.onclick = () => {
      page.outputTab = key;
      renderOutputs();
    };
    tabs.append(b);
  }
  const select = $("output-module");
  const modules = page.result ? page.result.modules : [];
  select.hidden = !(page.outputTab === "listing" || page.outputTab === "object") || modules.length < 2;
  select.textContent = "";
  modules.forEach((m, i) => {
    const o = document.createElement("option");
    o.value = String(i);
    o.textContent = m.source;
    o.selected = i === page.outputModule;
    select.append(o);
  });
  const others = $("output-other");
  const written = page.result ? page.result.others : [];
  others.hidden = page.outputTab !== "others" || written.length < 2;
  others.textContent = "";
  written.forEach((f, i) => {
    const o = document.createElement("option");
    o.value = String(i);
    o.textContent = f.name;
    o.selected = i === page.outputOther;
    others.append(o);
  });
  const out = shownOutput();
  $("output-name").textContent = out ? out.name : "";
  $("output-text").textContent = out
    ? shownText(out)
    : page.outputTab === "others"
      ? "(no other file: a memory description's region with file= writes its own image)"
      : "(not written: see the messages)";
  $("download").disabled = !out;
}

/// The text of an output; a binary image as a hex dump, 16 bytes a line.
function shownText(out) {
  if (!/\.(bin|rom)$/i.test(out.name)) return decoder.decode(out.bytes);
  const lines = [];
  for (let at = 0; at < out.bytes.length; at += 16) {
    const row = [...out.bytes.subarray(at, at + 16)].map((b) => b.toString(16).toUpperCase().padStart(2, "0"));
    lines.push(at.toString(16).toUpperCase().padStart(6, "0") + "  " + row.join(" "));
  }
  return lines.join("\n") + "\n";
}

function download() {
  const out = shownOutput();
  if (!out) return;
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([out.bytes], { type: "application/octet-stream" }));
  a.download = out.name.split("/").pop();
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

// ---------------------------------------------------------------- share

async function share() {
  const ws = { files: page.workspace.files, settings: page.workspace.settings, current: page.workspace.current };
  const link = location.href.split("#")[0] + "#w=" + (await encodeWorkspace(ws));
  window.history.replaceState(null, "", link);
  $("share-link").value = link;
  $("share-link").hidden = false;
  $("share-link").select();
  if (navigator.clipboard) navigator.clipboard.writeText(link).catch(() => {});
}

async function workspaceFromLocation() {
  const m = /^#w=(.+)$/.exec(location.hash);
  if (!m) return null;
  try {
    return await decodeWorkspace(m[1]);
  } catch (error) {
    $("status").textContent = "the share link could not be read: " + error.message;
    return null;
  }
}

// ---------------------------------------------------------------- start

async function start() {
  $("version").textContent = ZARN_VERSION;
  const examples = $("example");
  for (const w of bundled) {
    const o = document.createElement("option");
    o.value = w.name;
    o.textContent = w.title;
    examples.append(o);
  }
  examples.onchange = () => {
    window.history.replaceState(null, "", location.href.split("#")[0]);
    loadWorkspace(exampleWorkspace(examples.value));
  };
  $("new-file").onclick = addFile;
  $("rename-file").onclick = renameFile;
  $("delete-file").onclick = deleteFile;
  $("download").onclick = download;
  $("share").onclick = share;
  $("output-other").onchange = () => {
    page.outputOther = Number($("output-other").value);
    renderOutputs();
  };
  $("output-module").onchange = () => {
    page.outputModule = Number($("output-module").value);
    renderOutputs();
  };
  bindSettings();

  page.worker = new Worker("worker.js");
  page.worker.onmessage = (event) => {
    const msg = event.data;
    if (msg.type === "ready") {
      $("tool-versions").textContent = `${msg.versions.assembler} · ${msg.versions.linker}`;
    } else if (msg.type === "built" && msg.id === page.buildId) {
      onBuilt(msg.result);
    } else if (msg.type === "failed" && msg.id === page.buildId) {
      $("status").textContent = "the build failed: " + msg.message;
      $("status").className = "errors";
    }
  };
  renderOutputs();
  loadWorkspace((await workspaceFromLocation()) || exampleWorkspace(bundled[0].name));
  window.addEventListener("hashchange", async () => {
    const ws = await workspaceFromLocation();
    if (ws) loadWorkspace(ws);
  });
  document.body.dataset.ready = "1";
}

start();
