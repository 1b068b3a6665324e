// One build of a workspace: every module assembled, then the objects linked to Intel
// HEX (with the map and the symbol file) and to S-records, all by the toolchain's own
// code in the WebAssembly module. Shared by the page's worker and the Node tests, so
// both drive the module the same way. No DOM, no network.

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/// The name without its last extension ("src/main.asm" -> "src/main").
export function baseName(name) {
  const slash = name.lastIndexOf("/");
  const dot = name.lastIndexOf(".");
  return dot > slash + 1 ? name.slice(0, dot) : name;
}

/// Splits an options field into words (blanks separate; no quoting).
export function words(text) {
  return (text || "").split(/\s+/).filter((w) => w !== "");
}

/// The diagnostics of the assembler's JSON document (--diagnostics=json), each as
/// {tool, file, line, column, endColumn, severity, message, notes}; a place not known
/// is "" or 0. Empty for a document that is missing or cannot be read.
export function diagnosticsOfDocument(bytes, tool) {
  let records;
  try {
    records = JSON.parse(decoder.decode(bytes));
  } catch {
    return [];
  }
  if (!Array.isArray(records)) return [];
  const place = (r) => ({
    file: r.file || "",
    line: r.line || 0,
    column: r.column || 0,
    endColumn: r.endColumn || 0,
  });
  return records.map((r) => ({
    tool,
    ...place(r),
    severity: r.kind === "warning" ? "warning" : "error",
    message: r.subject ? `${r.message} '${r.subject}'` : r.message,
    notes: (r.notes || []).map((n) => ({ ...place(n), message: n.message })),
  }));
}

/// The diagnostics in what a run wrote to standard error in the form
/// FILE:LINE[:COLUMN]: SEVERITY: TEXT (the linker's); a note belongs to the
/// diagnostic before it, and any other line is a diagnostic without a place.
export function parseDiagnostics(text, tool) {
  const list = [];
  for (const line of text.split("\n")) {
    if (line === "") continue;
    const m = /^(.+?):(\d+)(?::(\d+))?: (error|warning|note): (.*)$/.exec(line);
    if (m) {
      const d = {
        tool,
        file: m[1],
        line: Number(m[2]),
        column: m[3] ? Number(m[3]) : 0,
        endColumn: 0,
        severity: m[4],
        message: m[5],
        notes: [],
      };
      if (d.severity === "note" && list.length > 0) list[list.length - 1].notes.push(d);
      else list.push(d);
    } else {
      list.push({ tool, file: "", line: 0, column: 0, endColumn: 0, severity: "error", message: line, notes: [] });
    }
  }
  return list;
}

/// A diagnostic as one line of text: FILE:LINE:COLUMN: SEVERITY: TEXT.
export function diagnosticText(d) {
  const at = d.file ? `${d.file}:${d.line ? d.line + ":" : ""}${d.column ? d.column + ":" : ""} ` : `${d.tool}: `;
  const notes = d.notes.map((n) => `\n  ${n.file ? `${n.file}:${n.line}: ` : ""}note: ${n.message}`);
  return `${at}${d.severity}: ${d.message}${notes.join("")}`;
}

/// The link options of the settings: the memory description (a file of the
/// workspace) or the bases, the entry point and any further words.
export function linkOptions(link) {
  const args = [];
  if (link.memory) args.push("-C", link.memory);
  for (const key of ["program", "data", "common"]) {
    if (link[key]) args.push("-T", `${key}=${link[key]}`);
  }
  if (link.entry) args.push("-e", link.entry);
  return args.concat(words(link.extra));
}

/// The instant the runs read as their clock; null when the setting is no
/// non-negative whole number of seconds.
export function epochSeconds(text) {
  return /^[0-9]{1,12}$/.test(String(text).trim()) ? Number(String(text).trim()) : null;
}

/// Builds `workspace` ({files: [{name, text|bytes, module}], settings}) in `ws`, a
/// Workspace of the WebAssembly module. Returns every output as bytes with the
/// diagnostics, the console text and the exit statuses.
export function build(ws, workspace) {
  const settings = workspace.settings;
  // Every run is recorded, so that a test can replay the same command lines.
  const commands = [];
  const result = { modules: [], link: null, diagnostics: [], console: "", outputs: {}, others: [], commands };
  const run = (tool, args) => {
    const status = tool === "zarnasm" ? ws.assemble(args) : ws.link(args);
    const console = decoder.decode(ws.takeConsole());
    const errors = decoder.decode(ws.takeErrors());
    commands.push({ tool, args, status, console, errors });
    result.console += `$ ${tool} ${args.join(" ")}\n${console}${errors}`;
    return { status, errors };
  };
  ws.clearFiles();
  for (const f of workspace.files) {
    ws.putFile(f.name, f.bytes ?? encoder.encode(f.text));
  }
  const epoch = epochSeconds(settings.epoch);
  ws.setClock(epoch ?? 0);
  ws.takeConsole();
  ws.takeErrors();

  const asmOptions = words(settings.assembler);
  const objects = [];
  for (const f of workspace.files.filter((file) => file.module)) {
    const base = baseName(f.name);
    const object = `${base}.mpo`;
    const listing = `${base}.lst`;
    const document = `${base}.diagnostics.json`;
    const args = ["-q", "--diagnostics=json", `--diagnostics-file=${document}`, ...asmOptions];
    const { status, errors } = run("zarnasm", [...args, "-o", object, "-l", listing, f.name]);
    const found = diagnosticsOfDocument(ws.file(document) ?? new Uint8Array(), "zarnasm");
    // What the document does not hold (a usage error, say) is still shown.
    result.diagnostics.push(...found, ...(found.length === 0 ? parseDiagnostics(errors, "zarnasm") : []));
    const m = { source: f.name, status, listing: ws.file(listing), object: ws.file(object) };
    m.listingName = listing;
    m.objectName = object;
    result.modules.push(m);
    if (m.object) objects.push(object);
  }

  const out = settings.output || (objects.length ? baseName(objects[0]) : "a");
  const link = { status: null, srecStatus: null };
  // As make would, the objects are linked only when every module assembled.
  if (objects.length > 0 && result.modules.every((m) => m.status === 0)) {
    const options = linkOptions(settings.link || {});
    const names = { hex: `${out}.hex`, srec: `${out}.s19`, map: `${out}.map`, sym: `${out}.sym` };
    const before = new Set(ws.fileNames());
    const usage = settings.link && settings.link.memory ? ["--print-memory-usage"] : [];
    const linked = run("zarnlink", ["-o", names.hex, "-m", names.map, "-s", names.sym, ...usage, ...options, ...objects]);
    // Whatever else the link wrote: the images of a memory description's regions.
    const known = new Set(Object.values(names));
    result.others = ws
      .fileNames()
      .filter((name) => !before.has(name) && !known.has(name))
      .map((name) => ({ name, bytes: ws.file(name) }));
    link.status = linked.status;
    result.diagnostics.push(...parseDiagnostics(linked.errors, "zarnlink"));
    link.srecStatus = run("zarnlink", ["-q", "-f", "srec", "-o", names.srec, ...options, ...objects]).status;
    for (const [kind, name] of Object.entries(names)) {
      const bytes = ws.file(name);
      if (bytes) result.outputs[kind] = { name, bytes };
    }
  }
  result.link = link;
  result.epochValid = epoch !== null;
  return result;
}
