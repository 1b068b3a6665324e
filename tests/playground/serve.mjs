// A small static file server on 127.0.0.1 for the playground's tests and benchmark:
// serves one folder, nothing else, and never reaches beyond this machine.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
};

/// Serves `root` on 127.0.0.1 at a free port; resolves to {url, server, requests},
/// where `requests` lists every path asked for.
export function serve(root) {
  const requests = [];
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    requests.push(path);
    const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
    if (file !== normalize(root) && !file.startsWith(normalize(root) + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": TYPES[extname(file)] || "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, server, requests });
    });
  });
}

// Run directly: node serve.mjs DIR [PORT] serves DIR until stopped.
if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split(sep).pop())) {
  const root = process.argv[2] || ".";
  serve(root).then(({ url }) => console.log(`serving ${root} at ${url}`));
}
