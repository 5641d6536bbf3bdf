// velmora-sim in headless chromium against the native build, as sim-parity.sh does for node: every
// script of app/scripts and of the fuzz corpus, with and without a preferences file, must give the same
// standard output, standard error and exit status, byte for byte.
//   node web/test/sim-parity-browser.mjs NATIVE_SIM BROWSER_SIM_DIR
// BROWSER_SIM_DIR holds velmora-sim-browser.js and .wasm (the browser link of velmora-sim); it is served
// from a loopback port with the harness page web/test/sim-parity.html, and every run happens in that
// one page load. VELMORA_BROWSER names another chromium.
import {chromium} from "playwright-core";
import {spawnSync} from "node:child_process";
import {existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {dirname, join, relative, resolve} from "node:path";
import {fileURLToPath} from "node:url";
import {serve} from "../serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const [nativeArg, simDirArg] = process.argv.slice(2);
if (!nativeArg || !simDirArg) {
  console.error("usage: node web/test/sim-parity-browser.mjs NATIVE_SIM BROWSER_SIM_DIR");
  process.exit(2);
}
const native = resolve(nativeArg);
const simDir = resolve(simDirArg);
for (const f of [native, join(simDir, "velmora-sim-browser.js"), join(simDir, "velmora-sim-browser.wasm")]) {
  if (!existsSync(f)) {
    console.error(`sim parity (chromium): missing ${f}`);
    process.exit(2);
  }
}

const list = (dir, keep) => readdirSync(dir).filter(keep).sort().map((f) => join(dir, f));
const scripts = [...list(join(root, "app/scripts"), (f) => f.endsWith(".sim")),
  ...list(join(root, "fuzz/corpus/sim_script"), (f) => !f.startsWith("."))];

// The native runs first, each in a fresh folder with standard input empty. The document-database
// library may warn about its shared-memory counters; that is the library's output, not the game's.
const work = mkdtempSync(join(tmpdir(), "velmora-sim-parity-"));
const cases = [];
for (const script of scripts) {
  for (const mode of ["plain", "prefs"]) {
    const dir = join(work, "native.d");
    rmSync(dir, {recursive: true, force: true});
    mkdirSync(dir);
    const args = ["--script", script, ...(mode === "prefs" ? ["--prefs", "prefs.sqlite"] : [])];
    const r = spawnSync(native, args, {cwd: dir, stdio: ["ignore", "pipe", "pipe"], maxBuffer: 1 << 28,
      env: {...process.env, MONGOC_DISABLE_SHM: "1"}});
    if (r.error) throw r.error;
    cases.push({name: `${relative(root, script)} (${mode})`, args, script, native: r});
  }
}
rmSync(work, {recursive: true, force: true});

const overrides = new Map([["/sim-parity.html", {type: "text/html; charset=utf-8", body: readFileSync(join(here, "sim-parity.html"))}]]);
const server = await serve(simDir, {overrides});
const browser = await chromium.launch({executablePath: process.env.VELMORA_BROWSER || "/usr/bin/chromium", headless: true,
  args: ["--no-sandbox", "--disable-gpu"]});
// A run that never ends fails the check instead of holding CI.
const watchdog = setTimeout(() => {
  console.error("sim parity (chromium): FAILED, no answer from the page within 5 minutes");
  process.exit(1);
}, 300000);
let failed = 0;
try {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/sim-parity.html`);
  await page.waitForFunction(() => window.simPageReady, null, {timeout: 30000});
  const started = Date.now();
  const results = await page.evaluate((runs) => window.runSims(runs), cases.map((c) => ({
    scriptPath: c.script, script: [...readFileSync(c.script)], args: c.args, dir: "/run"})));
  const seconds = (Date.now() - started) / 1000;
  results.forEach((r, i) => {
    const c = cases[i];
    const got = {stdout: Buffer.from(r.out, "base64"), stderr: Buffer.from(r.err, "base64"), status: r.status};
    const parts = [];
    if (r.abort !== null) parts.push(`aborted: ${r.abort}`);
    if (got.status !== c.native.status) parts.push(`exit status ${got.status}, native ${c.native.status}`);
    for (const stream of ["stdout", "stderr"]) {
      const a = c.native[stream];
      const b = got[stream];
      if (a.equals(b)) continue;
      let at = 0;
      while (at < a.length && at < b.length && a[at] === b[at]) at++;
      const show = (buf) => JSON.stringify(buf.subarray(Math.max(0, at - 40), at + 80).toString("latin1"));
      parts.push(`${stream} differs at byte ${at} (native ${a.length} bytes, chromium ${b.length}):\n` +
        `    native   ${show(a)}\n    chromium ${show(b)}`);
    }
    if (parts.length) {
      failed++;
      console.error(`DIFFERS: ${c.name}\n  ${parts.join("\n  ")}`);
    }
  });
  for (const p of problems) {
    failed++;
    console.error(p);
  }
  if (!failed) console.log(`sim parity (chromium): ${cases.length} runs in ${seconds.toFixed(1)} s, output identical to native`);
} finally {
  clearTimeout(watchdog);
  await browser.close();
  server.close();
}
if (failed) {
  console.error("sim parity (chromium): FAILED");
  process.exit(1);
}
