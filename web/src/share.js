// A workspace in a URL fragment: its JSON compressed with raw DEFLATE (the browser's
// own CompressionStream) and written in base64url, so that a link holds the files,
// the settings and the open file exactly. Works in the page and in Node.

const FORMAT = 1;

async function throughStream(bytes, stream) {
  const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
  return new Uint8Array(await out.arrayBuffer());
}

function toBase64Url(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const plain = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = new Uint8Array(plain.length);
  for (let i = 0; i < plain.length; ++i) bytes[i] = plain.charCodeAt(i);
  return bytes;
}

export async function encodeWorkspace(workspace) {
  const json = JSON.stringify({ format: FORMAT, ...workspace });
  return toBase64Url(await throughStream(new TextEncoder().encode(json), new CompressionStream("deflate-raw")));
}

export async function decodeWorkspace(text) {
  const bytes = await throughStream(fromBase64Url(text), new DecompressionStream("deflate-raw"));
  const workspace = JSON.parse(new TextDecoder().decode(bytes));
  if (workspace.format !== FORMAT) throw new Error(`unknown workspace format ${workspace.format}`);
  delete workspace.format;
  return workspace;
}
