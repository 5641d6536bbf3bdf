// The site against the online service, in Debian's chromium: node web/test/online.mjs SITE_DIR VELMORA_SERVER
// A throw-away redis-server and velmora-server on loopback ports, the site served on another port with
// settings.json naming the service (so every request is cross-origin and needs the service's grant).
// A login typed, level 1 won by taps: the service holds the record and its claim; the Scores panel lists
// it; an adtype change made by the admin command reaches the page; the service stopped mid-play is one
// warning and the game plays on. No page or console error apart from the browser's own lines about the
// stopped service.
import {chromium} from "playwright-core";
import {spawn, spawnSync} from "node:child_process";
import {mkdtempSync, readFileSync, rmSync, existsSync} from "node:fs";
import {createServer} from "node:net";
import {tmpdir} from "node:os";
import {join, resolve} from "node:path";
import {serve} from "../serve.mjs";

const site = resolve(process.argv[2] || "build/web/site");
const serverBinary = resolve(process.argv[3] || "build/dev/velmora-server");
for (const [what, path] of [["site", join(site, "index.html")], ["velmora-server", serverBinary]]) {
  if (!existsSync(path)) {
    console.error(`online.mjs: no ${what} at ${path}`);
    process.exit(1);
  }
}
if (spawnSync("redis-server", ["--version"]).status !== 0) {
  console.error("online.mjs: redis-server is not installed (scripts/install-deps.sh installs it)");
  process.exit(1);
}

const folder = mkdtempSync(join(tmpdir(), "velmora-online-"));
const children = [];
let failed = 0;
let step = "";
function check(condition, message) {
  if (!condition) throw new Error(message);
}
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
async function until(what, test, timeout = 10000) {
  step = what;
  const end = Date.now() + timeout;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${timeout / 1000} s`);
    await sleep(50);
  }
}
function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once("error", fail);
    probe.listen(0, "127.0.0.1", () => {
      const {port} = probe.address();
      probe.close(() => done(port));
    });
  });
}
function start(command, args, env = {}) {
  const child = spawn(command, args, {env: {...process.env, ...env}, stdio: ["ignore", "pipe", "pipe"]});
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  child.output = () => output;
  children.push(child);
  return child;
}
function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    child.once("exit", done);
    child.kill("SIGTERM");
  });
}

const redisPort = await freePort();
const redis = start("redis-server", ["--port", String(redisPort), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no", "--dir", folder]);
const redisUrl = `redis://127.0.0.1:${redisPort}`;

// The site first: its origin is what the service grants.
const settings = {body: ""};
const overrides = new Map([["/settings.json", settings]]);
const web = await serve(site, {overrides});
const origin = `http://127.0.0.1:${web.address().port}`;

let servicePort = 0;
async function startService() {
  const portFile = join(folder, "port");
  rmSync(portFile, {force: true});
  const listen = `127.0.0.1:${servicePort}`;
  const service = start(serverBinary, ["--listen", listen, "--redis", redisUrl, "--port-file", portFile, "--threads", "16", "--cors-origins", origin]);
  await until("velmora-server writes its port", () => existsSync(portFile) && readFileSync(portFile, "utf8").trim(), 10000).catch((e) => {
    throw new Error(e.message + "\n" + service.output());
  });
  servicePort = Number(readFileSync(portFile, "utf8").trim());
  return service;
}
async function ask(method, path, body, headers = {}) {
  const response = await fetch(`http://127.0.0.1:${servicePort}${path}`, {method, body, headers});
  return {status: response.status, text: await response.text(), headers: response.headers};
}

const browser = await chromium.launch({
  executablePath: process.env.VELMORA_BROWSER || "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--mute-audio"],
});
let page = null;
const started = Date.now();
try {
  await until("redis-server answers", async () => {
    const r = spawnSync("redis-cli", ["-p", String(redisPort), "ping"], {encoding: "utf8"});
    return r.stdout && r.stdout.includes("PONG");
  });
  let service = await startService();
  const serviceOrigin = `http://127.0.0.1:${servicePort}`;
  settings.body = JSON.stringify({databaseServer: serviceOrigin});

  // The grant the page needs: the token travels in Authorization, so the preflight must allow it.
  step = "the service's CORS preflight";
  const preflight = await ask("OPTIONS", "/v1/data/scores/someone", undefined, {
    Origin: origin, "Access-Control-Request-Method": "PUT", "Access-Control-Request-Headers": "authorization,content-type"});
  check(preflight.headers.get("access-control-allow-origin") === origin, `preflight grants ${preflight.headers.get("access-control-allow-origin")}`);
  check(/authorization/i.test(preflight.headers.get("access-control-allow-headers") || ""), "the preflight does not allow Authorization");

  const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 2, hasTouch: true, isMobile: true});
  page = await context.newPage();
  const problems = [];
  let serviceStopped = false;
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("console", (m) => {
    if (m.type() !== "error") return;
    // Once the service is gone the browser itself reports each refused connection; that is the outage.
    if (serviceStopped && /ERR_CONNECTION_REFUSED|Failed to load resource|EventSource/.test(m.text())) return;
    problems.push("console error: " + m.text());
  });
  const requests = [];
  page.on("request", (r) => r.url().startsWith(serviceOrigin) && requests.push({url: r.url(), method: r.method(), headers: r.headers()}));
  await page.addInitScript(() => {
    window.addEventListener("DOMContentLoaded", () => window.velmoraTest && (window.velmoraTest.noNavigation = true));
  });
  const hook = (f, arg) => page.evaluate(f, arg);
  const state = () => hook(() => window.velmoraTest.state());
  const object = (name) => hook((n) => window.velmoraTest.object(n), name);
  const text = (name) => hook((n) => Module.ccall("velmora_test_text", "string", ["string"], [n]), name);
  const tapAt = (p) => page.touchscreen.tap(p.x, p.y);
  // The menu, wherever the flow left it (the shop closes back into it).
  async function openMenu() {
    for (let i = 0; i < 3 && !(await object("ScoresButton")); i++) {
      if (!(await object("MainMenu"))) await tap("MenuOpenButton");
      await page.waitForTimeout(500);
    }
  }
  async function tap(name) {
    await tapAt(await until("waiting for " + name, () => object(name), 15000));
    await page.waitForTimeout(350);
  }

  step = "the page starts";
  await page.goto(origin + "/");
  await page.waitForFunction(() => window.velmoraTest && window.velmoraTest.ready, null, {timeout: 30000});
  await page.waitForTimeout(3500);  // the splash
  await tap("LoginInput");
  const login = "web" + Date.now().toString(36);
  await page.keyboard.type(login);
  await page.keyboard.press("Enter");
  await tap("LoginConfirm");
  await until("the login form goes", async () => !(await object("LoginForm")));
  check((await state()).login === login, "the typed login is not stored");

  step = "level 1 by taps";
  for (const [from, to] of [[0, 2], [1, 2], [1, 0]]) {
    const b = await hook(() => window.velmoraTest.bottles());
    await tapAt(b[from]);
    await page.waitForTimeout(400);
    await tapAt(b[to]);
    await page.waitForTimeout(1400);
  }
  await until("the level-complete panel", () => object("LevelCompletePanel"), 20000);
  for (let i = 0; i < 6 && (await object("LevelCompletePanel")); i++) {
    for (const name of ["PrizeNextButton", "NextLevelButton"]) {
      const p = await object(name);
      if (p) {
        await tapAt(p);
        await page.waitForTimeout(900);
      }
    }
  }
  check((await state()).level === 2, "the win did not move on to level 2");
  // Level 2 offers a free race, then the shop opens.
  step = "the free race and the shop";
  if (await until("the free race", () => object("FreeRace.Take"), 8000).catch(() => null)) await tap("FreeRace.Take");
  if (await until("the shop", () => object("ShopCloseButton"), 8000).catch(() => null)) await tap("ShopCloseButton");

  // The service holds the record with the won level, and its claim: a write without the token is refused.
  const record = await until("the record reaches the service", async () => {
    const r = await ask("GET", "/v1/data/scores/" + login);
    const value = r.status === 200 ? JSON.parse(r.text) : null;
    return value && value.passedLVLs >= 1 ? value : null;
  });
  check(record.userName === login, `the record names ${record.userName}`);
  const intruder = await ask("PUT", "/v1/data/scores/" + login, JSON.stringify({userName: login, steps: 1, passedLVLs: 999}),
    {"Content-Type": "application/json"});
  check(intruder.status === 401, `a write without the token is answered ${intruder.status}`);
  const writes = requests.filter((r) => r.method === "PUT");
  check(writes.length >= 2, `the page wrote ${writes.length} times`);
  check(writes.slice(1).every((r) => /^Bearer [0-9a-f]{64}$/.test(r.headers.authorization || "")), "a later write went without its token");
  check(requests.every((r) => !/[0-9a-f]{64}/.test(r.url)), "a token went into a URL");

  // The Scores panel lists the row.
  await openMenu();
  await tap("ScoresButton");
  const row = await until("the Scores panel lists the login", async () => {
    for (let i = 0; i <= 10; i++) {
      const t = await text("ScoresPanel.Row" + i);
      if (t.includes(login)) return t;
    }
    return null;
  });
  check(/best level 1\b/.test(row) && row.includes("(you)"), `the row reads "${row}"`);
  await tap("ScoresCloseButton");
  if (await object("MenuCloseButton")) await tap("MenuCloseButton");

  // adtype set by the admin command reaches the page within a second of the command.
  step = "admin set-adtype";
  const before = (await state()).adsType;
  const value = before === "second" ? "admod" : "second";
  const admin = spawnSync(serverBinary, ["--redis", redisUrl, "admin", "set-adtype", value], {encoding: "utf8"});
  check(admin.status === 0, "admin set-adtype failed: " + admin.stderr);
  const setAt = Date.now();
  await until("the page sees the new adtype", async () => (await state()).adsType === value, 1000);
  console.log(`adtype reached the page ${Date.now() - setAt} ms after the command`);

  // The service stopped mid-play: one warning, and the game plays on.
  step = "the service stopped";
  serviceStopped = true;
  await stop(service);
  const framesBefore = (await state()).steps;
  await openMenu();
  await tap("ScoresButton");
  await until("the Scores panel says it is offline", async () => (await text("ScoresPanel.Status")).includes("not available"), 8000);
  await tap("ScoresCloseButton");
  if (await object("MenuCloseButton")) await tap("MenuCloseButton");
  const b = await hook(() => window.velmoraTest.bottles());
  check(b.length >= 3, "level 2 shows no cells");
  await tapAt(b[0]);
  await page.waitForTimeout(2500);  // several retries of the client
  const warnings = await hook(() => window.velmoraTest.warnings.filter((w) => w.startsWith("Realtime database")));
  check(warnings.length === 1 && /lost/.test(warnings[0]), `warnings: ${JSON.stringify(warnings)}`);
  const errors = await hook(() => window.velmoraTest.errors);
  check(errors.length === 0, `errors logged: ${JSON.stringify(errors)}`);
  check((await state()).steps > framesBefore + 60, "the game stopped running");
  check(problems.length === 0, problems.join("; "));
  console.log(`ok    online: login, level 1 won, record and claim on the service, Scores row, adtype followed, outage (${((Date.now() - started) / 1000).toFixed(1)} s)`);
} catch (e) {
  failed++;
  if (page) await page.screenshot({path: join(tmpdir(), "velmora-online-failure.png")}).catch(() => {});
  console.log(`FAIL  online (${step}): ${e.message.split("\n").slice(0, 8).join("\n      ")}`);
} finally {
  await browser.close();
  web.close();
  for (const child of children.reverse()) await stop(child);
  rmSync(folder, {recursive: true, force: true});
}
process.exit(failed ? 1 : 0);
