// The browser build's figures (docs/PERFORMANCE.md): node web/bench/web-bench.mjs SITE_DIR NATIVE_SIM WEB_SIM_JS
// Download sizes (gzip), page open to the first game frame (fresh and from the service worker's cache;
// VELMORA_BENCH_RUNS times, 7 by default), the frame on the largest board (engine side and with the canvas
// drawing, software raster), and velmora-sim in node against the native build over 200,000 frames.
// Without the two velmora-sim arguments only the sizes and the start-up. Measured, never asserted.
import {chromium} from "playwright-core";
import {execFileSync, spawnSync} from "node:child_process";
import {mkdtempSync, readdirSync, readFileSync, statSync} from "node:fs";
import {tmpdir} from "node:os";
import {join, resolve} from "node:path";
import {gzipSync} from "node:zlib";
import {serve} from "../serve.mjs";

const [siteArg, nativeArg, webArg] = process.argv.slice(2);
const nativeSim = nativeArg && resolve(nativeArg);
const webSim = webArg && resolve(webArg);
const site = resolve(siteArg || "build/web/site");
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};
const kb = (n) => (n / 1024).toFixed(0) + " KB";
const spread = (xs) => `median ${median(xs).toFixed(0)} ms (${Math.min(...xs).toFixed(0)}-${Math.max(...xs).toFixed(0)})`;
const RUNS = Number(process.env.VELMORA_BENCH_RUNS || 7);

// Sizes.
function files(dir, prefix = "") {
  return readdirSync(dir).flatMap((f) => {
    const p = join(dir, f);
    return statSync(p).isDirectory() ? files(p, prefix + f + "/") : [prefix + f];
  });
}
let first = 0;
const groups = {};
for (const f of files(site)) {
  const gz = gzipSync(readFileSync(join(site, f)), {level: 9}).length;
  const group = f.endsWith(".wasm") ? "wasm" : f.startsWith("art/") ? "art" : f.startsWith("sounds/") ? "sounds"
    : f.startsWith("fonts/") ? "font" : f.startsWith("icons/") ? "icons" : "page, js, data";
  groups[group] = (groups[group] || 0) + gz;
  if (group !== "icons") first += gz;
}
console.log("gzip sizes: " + Object.entries(groups).map(([g, n]) => `${g} ${kb(n)}`).join(", "));
console.log(`whole first download (gzip): ${kb(first)}`);

// The browser.
const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({executablePath: process.env.VELMORA_BROWSER || "/usr/bin/chromium", headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--mute-audio"]});
const ready = (page) => page.waitForFunction(() => window.velmoraTest && window.velmoraTest.ready, null, {timeout: 30000});
// The figure is the first frame on the screen (velmoraTest.firstFrameMs: an <img> the page shows reports
// its presentation, a canvas frame counts once the commit that hands it to the compositor is done); the
// time the first frame's drawing ended (marks.drawn) is printed beside it, as the figure was before.
const onScreen = async (page) => {
  await page.waitForFunction(() => window.velmoraTest.firstFrameMs > 0, null, {timeout: 30000});
  return page.evaluate(() => ({shown: window.velmoraTest.firstFrameMs, drawn: window.velmoraTest.marks.drawn}));
};
const fresh = [], cached = [], freshDrawn = [], cachedDrawn = [];
for (let i = 0; i < RUNS; i++) {
  const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3});
  const page = await context.newPage();
  await page.goto(base);
  await ready(page);
  const a = await onScreen(page);
  fresh.push(a.shown);
  freshDrawn.push(a.drawn);
  await page.waitForFunction(() => navigator.serviceWorker.controller, null, {timeout: 15000});
  await page.reload();
  await ready(page);
  const b = await onScreen(page);
  cached.push(b.shown);
  cachedDrawn.push(b.drawn);
  await context.close();
}
console.log(`page open to first game frame on the screen, ${RUNS} runs: fresh ${spread(fresh)}, from the service worker's cache ${spread(cached)}`);
console.log(`  its drawing done: fresh ${spread(freshDrawn)}, from the cache ${spread(cachedDrawn)}`);
if (!webSim) {
  await browser.close();
  server.close();
  process.exit(0);
}

// The largest board: a stored state on level 500 made by velmora-sim in node, put into IndexedDB.
const dir = mkdtempSync(join(tmpdir(), "velmora-bench-"));
execFileSync("node", ["--no-experimental-fetch", webSim, "--prefs", join(dir, "prefs.sqlite")], {
  input: "prefs-set currentLVL int 500\nprefs-set login string bench\nstart\nquit\n", cwd: dir, stdio: ["pipe", "ignore", "inherit"]});
const stored = [...readFileSync(join(dir, "prefs.sqlite"))];
const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3});
const page = await context.newPage();
await page.goto(base);
await ready(page);
await page.evaluate((bytes) => new Promise((done, fail) => {
  Module.FS.writeFile("/data/prefs.sqlite", new Uint8Array(bytes));
  Module.FS.syncfs(false, (err) => (err ? fail(err) : done()));
}), stored);
await page.reload();
await ready(page);
await page.waitForTimeout(4000); // past the splash
const level = await page.evaluate(() => window.velmoraTest.state().level);
await page.evaluate(() => {
  window.velmoraTest.engineMs.length = 0;
  window.velmoraTest.drawMs.length = 0;
});
await page.waitForTimeout(5000);
const timing = await page.evaluate(() => ({engine: window.velmoraTest.engineMs, draw: window.velmoraTest.drawMs,
  cells: window.velmoraTest.bottles().length}));
const total = timing.engine.map((e, i) => e + timing.draw[i]);
console.log(`level ${level} (${timing.cells} cells), ${timing.engine.length} frames: engine side median ${median(timing.engine).toFixed(2)} ms, ` +
  `with the canvas drawing median ${median(total).toFixed(2)} ms (software raster)`);
await browser.close();
server.close();

// velmora-sim over 200,000 frames: five runs of each, alternated, as a range. The same with 20,000 frames
// splits the figure into a fixed part (process start, loading and compiling the wasm, the `start`
// command) and a part per frame.
if (nativeSim && webSim) {
  const script = (frames) => `start\nframes ${frames}\ndump\n`;
  const time = (cmd, args, frames) => {
    const t = process.hrtime.bigint();
    const r = spawnSync(cmd, args, {input: script(frames), cwd: dir, maxBuffer: 1 << 28});
    if (r.status !== 0) throw new Error(cmd + " failed");
    return Number(process.hrtime.bigint() - t) / 1e9;
  };
  const runs = {native: {}, node: {}};
  for (const frames of [200000, 20000]) {
    runs.native[frames] = [];
    runs.node[frames] = [];
    for (let i = 0; i < 5; i++) {
      runs.native[frames].push(time(nativeSim, [], frames));
      runs.node[frames].push(time("node", ["--no-experimental-fetch", webSim], frames));
    }
  }
  const range = (xs) => `${Math.min(...xs).toFixed(2)}–${Math.max(...xs).toFixed(2)} s`;
  const ratios = runs.node[200000].map((t, i) => t / runs.native[200000][i]);
  console.log(`velmora-sim, 200k frames: native ${range(runs.native[200000])}, node ${range(runs.node[200000])} ` +
    `(median ${median(runs.native[200000]).toFixed(2)} against ${median(runs.node[200000]).toFixed(2)} s: ` +
    `${(median(runs.node[200000]) / median(runs.native[200000])).toFixed(2)} x; per run ${Math.min(...ratios).toFixed(2)}–` +
    `${Math.max(...ratios).toFixed(2)} x)`);
  for (const kind of ["native", "node"]) {
    const perFrame = (median(runs[kind][200000]) - median(runs[kind][20000])) / 180000;
    const fixed = median(runs[kind][20000]) - 20000 * perFrame;
    console.log(`  ${kind}: fixed part ${(fixed * 1000).toFixed(0)} ms, ${(perFrame * 1e6).toFixed(2)} µs a frame`);
  }
}
