// A small static server for the site: node web/serve.mjs SITE_DIR
// HOST (default 127.0.0.1) and PORT (default a free one) choose where; the address is printed.
// Also imported by the browser tests, which start it on a free loopback port.
import {createServer} from "node:http";
import {readFile, stat} from "node:fs/promises";
import {extname, join, normalize, resolve, sep} from "node:path";
import {fileURLToPath} from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webp": "image/webp", ".png": "image/png", ".wav": "audio/wav",
  ".ttf": "font/ttf", ".mp3": "audio/mpeg",
};

// overrides: path -> {status, body} answered instead of the file (the tests' bad inputs); served, when
// given, counts the files sent by path.
export function serve(siteDir, {host = "127.0.0.1", port = 0, overrides = new Map(), served = null} = {}) {
  const root = resolve(siteDir);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, "http://localhost");
      let path = decodeURIComponent(url.pathname);
      if (overrides.has(path)) {
        const o = overrides.get(path);
        res.writeHead(o.status || 200, {"content-type": o.type || "application/json", "cache-control": "no-store"});
        return res.end(o.body || "");
      }
      if (path.endsWith("/")) path += "index.html";
      const file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) {
        res.writeHead(403);
        return res.end();
      }
      if (!(await stat(file)).isFile()) throw new Error("not a file");
      const body = await readFile(file);
      if (served) served.set(path, (served.get(path) || 0) + 1);
      res.writeHead(200, {"content-type": TYPES[extname(file)] || "application/octet-stream", "cache-control": "no-cache"});
      res.end(body);
    } catch {
      res.writeHead(404, {"content-type": "text/plain"});
      res.end("not found");
    }
  });
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => done(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const site = process.argv[2] || "build/web/site";
  const host = process.env.HOST || "127.0.0.1";
  const server = await serve(site, {host, port: Number(process.env.PORT || 0)});
  const {port} = server.address();
  console.log(`Velmora: http://${host === "0.0.0.0" ? "<this machine's address>" : host}:${port}/  (Ctrl-C stops)`);
  if (host !== "127.0.0.1" && host !== "localhost") {
    console.log("Over plain http from another device the browser keeps no service worker: no offline play there.");
  }
}
