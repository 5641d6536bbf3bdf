// The site in Debian's chromium, headless, driven by playwright-core: node web/test/browser.mjs SITE_DIR
// Every flow a player goes through on a phone and on a tablet, the reload and offline cases, and bad
// input. Taps go where the page's test hook says the cells and buttons are. Screenshots go to docs/web/.
// VELMORA_BROWSER names another chromium; VELMORA_WEB_SHOTS=0 keeps docs/web as it is.
import {chromium} from "playwright-core";
import {spawnSync} from "node:child_process";
import {mkdirSync, readFileSync} from "node:fs";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";
import {serve} from "../serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] || join(here, "../../build/web/site"));
const shots = resolve(here, "../../docs/web");
const takeShots = process.env.VELMORA_WEB_SHOTS !== "0";
if (takeShots) mkdirSync(shots, {recursive: true});

const overrides = new Map();
const served = new Map(); // path -> times the server sent it
overrides.set("/__reference/level1.png", {type: "image/png", body: readFileSync(resolve(here, "../../tests/sdl/reference/level1.png"))});
const server = await serve(site, {overrides, served});
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({
  executablePath: process.env.VELMORA_BROWSER || "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--mute-audio"],
});

const results = [];
let step = "";
let lastPage = null;
let failed = 0;
async function test(name, body) {
  if (process.env.VELMORA_WEB_ONLY && !name.includes(process.env.VELMORA_WEB_ONLY)) return;
  const started = Date.now();
  try {
    await body();
    results.push(`ok    ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    if (lastPage) await lastPage.screenshot({path: join(process.env.TMPDIR || "/tmp", "velmora-web-failure.png")}).catch(() => {});
    results.push(`FAIL  ${name} (${step}): ${e.message.split("\n").slice(0, 6).join("\n      ")}`);
  }
  console.log(results[results.length - 1]);
}
function check(condition, message) {
  if (!condition) throw new Error(message);
}

const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
const TABLET = {viewport: {width: 1024, height: 768}, deviceScaleFactor: 2, hasTouch: true, isMobile: true};

// A browser context with its page, every page error and console error collected.
async function open(options, {allowErrors = false} = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.touch = !!options.hasTouch;
  lastPage = page;
  const problems = [];
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("console", (m) => m.type() === "error" && problems.push("console error: " + m.text()));
  await page.addInitScript(() => {
    window.addEventListener("DOMContentLoaded", () => window.velmoraTest && (window.velmoraTest.noNavigation = true));
  });
  const clean = () => check(allowErrors || problems.length === 0, problems.join("; "));
  return {context, page, problems, clean};
}
// The first frame is drawn, and the art and the font that arrive behind it are in.
async function ready(page) {
  await page.waitForFunction(() => window.velmoraTest && window.velmoraTest.ready && window.velmoraTest.settled, null, {timeout: 30000});
}
async function start(page, url = base) {
  await page.goto(url);
  await ready(page);
  await page.evaluate(() => (window.velmoraTest.noNavigation = true));
}
// Waits until the named interface object is on screen and returns its centre.
async function where(page, name, timeout = 15000) {
  step = "waiting for " + name;
  const handle = await page.waitForFunction((n) => window.velmoraTest.object(n), name, {timeout});
  return handle.jsonValue();
}
async function tapAt(page, p) {
  if (page.touch) await page.touchscreen.tap(p.x, p.y);
  else await page.mouse.click(p.x, p.y);
}
async function tap(page, name) {
  await tapAt(page, await where(page, name));
  await page.waitForTimeout(350);
}
async function gone(page, name, timeout = 15000) {
  await page.waitForFunction((n) => !window.velmoraTest.object(n), name, {timeout});
}
// At CSS size, in a palette of 256 colours, so the pictures in the repository stay small.
async function shot(page, file) {
  if (!takeShots) return;
  const path = join(shots, file);
  await page.screenshot({path, scale: "css"});
  spawnSync("convert", [path, "-strip", "+dither", "-colors", "256", "PNG8:" + path]);
}
async function bottles(page) {
  return page.evaluate(() => window.velmoraTest.bottles());
}
async function state(page) {
  return page.evaluate(() => window.velmoraTest.state());
}
// The splash holds, then fades: the board takes taps once it is gone.
async function afterSplash(page) {
  await page.waitForTimeout(3500);
}
// Level 1 as a player solves it: both cells' top pair into the empty cell, then the rest together.
async function playLevel1(page) {
  let b = await bottles(page);
  check(b.length === 3, `level 1 has 3 cells, the hook shows ${b.length}`);
  for (const [from, to] of [[0, 2], [1, 2], [1, 0]]) {
    b = await bottles(page);
    await tapAt(page, b[from]);
    await page.waitForTimeout(400);
    await tapAt(page, b[to]);
    await page.waitForTimeout(1400);
  }
}

await test("phone: first launch, login typed, level 1 won by taps, prize, shop, ad, menu, level list", async () => {
  const {context, page, clean} = await open(PHONE);
  await start(page);
  step = "the splash is the page's own picture over the canvas, and a tap still goes to the game";
  const cover = () => page.evaluate(() => {
    const image = document.querySelector("#stage img.cover");
    const r = image.getBoundingClientRect(), c = document.getElementById("game").getBoundingClientRect();
    return {hook: window.velmoraTest.cover, shown: getComputedStyle(image).display !== "none",
      offBy: Math.max(...[r.left - c.left, r.top - c.top, r.width - c.width, r.height - c.height].map(Math.abs)),
      hit: document.elementFromPoint(c.left + c.width / 2, c.top + c.height / 2).id};
  });
  let c = await cover();
  check(c.hook && c.shown && c.offBy < 1 && c.hit === "game", "the splash as the page's picture: " + JSON.stringify(c));
  await shot(page, "phone-splash.png");
  await afterSplash(page);
  c = await cover();
  check(!c.hook && !c.shown, "the splash's picture is still shown once the game draws more: " + JSON.stringify(c));
  await where(page, "LoginForm");
  await shot(page, "phone-login.png");
  await tap(page, "LoginInput");
  step = "the page's text field takes the focus";
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === "login");
  await page.keyboard.type("webplayer");
  await page.keyboard.press("Backspace");
  await page.keyboard.type("r");
  await page.waitForTimeout(200);
  await shot(page, "phone-login-typed.png");
  await page.keyboard.press("Enter");
  await tap(page, "LoginConfirm");
  await gone(page, "LoginForm");
  const stored = (await state(page)).login;
  check(stored === "webplayer", `the typed login is stored as ${JSON.stringify(stored)}`);

  await playLevel1(page);
  await where(page, "LevelCompletePanel", 20000);
  await page.waitForTimeout(800);
  await shot(page, "phone-prize.png");
  for (let i = 0; i < 6 && (await page.evaluate(() => window.velmoraTest.object("LevelCompletePanel"))); i++) {
    for (const name of ["PrizeNextButton", "NextLevelButton"]) {
      const p = await page.evaluate((n) => window.velmoraTest.object(n), name);
      if (p) {
        await tapAt(page, p);
        await page.waitForTimeout(900);
      }
    }
  }
  await gone(page, "LevelCompletePanel");
  let s = await state(page);
  check(s.level === 2, `after the win the level is 2, not ${s.level}`);
  check(s.coins > 0, "the win paid no coins");
  // Level 2 offers a free race, then the shop opens.
  const race = await page.waitForFunction(() => window.velmoraTest.object("FreeRace.Take"), null, {timeout: 8000}).catch(() => null);
  if (race) {
    await shot(page, "phone-free-race.png");
    await tap(page, "FreeRace.Take");
  }
  const shop = await page.waitForFunction(() => window.velmoraTest.object("ShopCloseButton"), null, {timeout: 10000}).catch(() => null);
  if (!shop) {
    await tap(page, "MenuOpenButton");
    await tap(page, "ShopOpenButton");
  }
  await where(page, "ShopPanel");
  await page.waitForTimeout(500);
  await shot(page, "phone-shop.png");
  await tap(page, "ShopCloseButton");
  if (await page.evaluate(() => window.velmoraTest.object("MenuCloseButton"))) await tap(page, "MenuCloseButton");

  // A test advertisement for coins, from the menu.
  await tap(page, "MenuOpenButton");
  await where(page, "MainMenu");
  await shot(page, "phone-menu.png");
  const before = (await state(page)).coins;
  await tap(page, "AdsCoinsButton");
  await where(page, "AdOverlay");
  await page.waitForTimeout(600);
  await shot(page, "phone-ad.png");
  await page.waitForTimeout(5200); // the reward is earned after five seconds of the video
  await tap(page, "AdOverlay.Close");
  await page.waitForFunction((c) => window.velmoraTest.state().coins > c, before, {timeout: 15000});
  // The feedback link goes out as a mail link.
  if (await page.evaluate(() => window.velmoraTest.object("MainMenu"))) {
    await tap(page, "FeedbackButton");
    const urls = await page.evaluate(() => window.velmoraTest.urls);
    check(urls.some((u) => u.startsWith("mailto:")), `the feedback button opened ${JSON.stringify(urls)}`);
  }
  if (!(await page.evaluate(() => window.velmoraTest.object("MainMenu")))) await tap(page, "MenuOpenButton");
  await tap(page, "LevelListButton");
  await where(page, "LevelListPanel");
  await page.waitForTimeout(400);
  // The list dragged by a finger: the first row moves up.
  const top0 = await page.evaluate(() => window.velmoraTest.object("LevelList.Content"));
  const cdp = await context.newCDPSession(page);
  const x = 195, y0 = 600, y1 = 250;
  await cdp.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [{x, y: y0}]});
  for (let i = 1; i <= 12; i++) {
    await cdp.send("Input.dispatchTouchEvent", {type: "touchMove", touchPoints: [{x, y: y0 + ((y1 - y0) * i) / 12}]});
    await page.waitForTimeout(16);
  }
  await cdp.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
  await page.waitForTimeout(600);
  const top1 = await page.evaluate(() => window.velmoraTest.object("LevelList.Content"));
  check(top1 && top0 && top1.y < top0.y - 20, `the drag did not scroll the list (${JSON.stringify(top0)} -> ${JSON.stringify(top1)})`);
  await shot(page, "phone-level-list.png");
  await tap(page, "LevelListCloseButton");

  // A reload keeps the level and the coins.
  s = await state(page);
  await page.evaluate(() => new Promise((done) => {
    window.velmoraTest.persist();
    setTimeout(done, 500);
  }));
  await page.reload();
  await ready(page);
  const after = await state(page);
  check(after.level === s.level && after.coins === s.coins, `reload: ${JSON.stringify(s)} became ${JSON.stringify(after)}`);
  await afterSplash(page);
  check(!(await page.evaluate(() => window.velmoraTest.object("LoginForm"))), "the login form came back after a login");

  // Offline: the service worker's cache starts the game without the network.
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, {timeout: 15000});
  await context.setOffline(true);
  await page.reload();
  await ready(page);
  const offline = await state(page);
  check(offline.level === s.level, `offline the level is ${offline.level}, not ${s.level}`);
  await afterSplash(page);
  await shot(page, "phone-offline.png");
  await context.setOffline(false);
  clean();
  await context.close();
});

// Mean per-channel difference (0-255) of the game's canvas from a picture the server hands out.
async function compareCanvas(page, url) {
  return page.evaluate(async (src) => {
    const reference = new Image();
    reference.src = src;
    await reference.decode();
    const game = document.getElementById("game");
    const a = game.getContext("2d").getImageData(0, 0, game.width, game.height).data;
    const c = document.createElement("canvas");
    c.width = reference.naturalWidth;
    c.height = reference.naturalHeight;
    if (c.width !== game.width || c.height !== game.height) return -1;
    const x = c.getContext("2d");
    x.drawImage(reference, 0, 0);
    const b = x.getImageData(0, 0, c.width, c.height).data;
    let sum = 0;
    for (let i = 0; i < a.length; i += 4) sum += Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
    return sum / ((a.length / 4) * 3);
  }, url);
}

// The browser's picture of level 1 against the window's reference, in the same state: a returning
// player, the level laid out, then 300 fixed steps. Mean per-channel difference, 0-255.
const REFERENCE_TOLERANCE = 10;
await test("first visit: the service worker keeps the files the page has just fetched, each sent once", async () => {
  const {context, page, clean} = await open(PHONE);
  served.clear();
  await start(page);
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, {timeout: 15000});
  const files = JSON.parse(readFileSync(join(site, "files.json"), "utf8")).files.filter((f) => f !== "./" && f !== "index.html" && !f.startsWith("icons/") && f !== "manifest.webmanifest");
  const twice = files.filter((f) => (served.get("/" + f) || 0) > 1).map((f) => `${f} ${served.get("/" + f)} times`);
  check(served.get("/velmora-web.wasm") === 1, `the wasm was sent ${served.get("/velmora-web.wasm") || 0} times`);
  check(twice.length === 0, "sent more than once: " + twice.join(", "));
  await context.setOffline(true);
  await page.reload();
  await ready(page);
  await context.setOffline(false);
  clean();
  await context.close();
});

await test("level 1 looks like the window's reference picture", async () => {
  const {context, page, clean} = await open({viewport: {width: 540, height: 960}, deviceScaleFactor: 1});
  await start(page);
  await afterSplash(page);
  await tap(page, "LoginInput");
  await page.keyboard.type("tester");
  await page.keyboard.press("Enter");
  await tap(page, "LoginConfirm");
  await gone(page, "LoginForm");
  await page.evaluate(() => new Promise((done) => {
    window.velmoraTest.persist();
    setTimeout(done, 500);
  }));
  await page.addInitScript(() => (window.velmoraTestManual = true));
  await page.reload();
  await ready(page);
  const laidOut = await page.evaluate(() => {
    for (let i = 0; i < 600; i++) {
      window.velmoraTest.step(1);
      if (window.velmoraTest.bottles().length > 0) return i + 1;
    }
    return 0;
  });
  check(laidOut > 0, "level 1 was not laid out in 600 steps");
  await page.evaluate(() => window.velmoraTest.step(300));
  await page.waitForTimeout(300);
  const difference = await compareCanvas(page, "__reference/level1.png");
  console.log(`      level 1: mean difference ${difference.toFixed(2)} from the window's reference (tolerance ${REFERENCE_TOLERANCE})`);
  await shot(page, "level1-browser.png");
  check(difference >= 0 && difference < REFERENCE_TOLERANCE, `mean difference ${difference}`);
  clean();
  await context.close();
});

// Level 500 against the window's picture of the same stored state after the same number of steps
// (web/test/window-picture.sh makes it; VELMORA_WINDOW_PICTURES names its folder).
const windowPictures = process.env.VELMORA_WINDOW_PICTURES;
if (windowPictures) {
  overrides.set("/__reference/level500.png", {type: "image/png", body: readFileSync(join(windowPictures, "level500-window.png"))});
  await test("level 500 looks like the window's picture", async () => {
    const {context, page, clean} = await open({viewport: {width: 540, height: 960}, deviceScaleFactor: 1});
    await start(page);
    const seed = [...readFileSync(join(windowPictures, "level500-seed.sqlite"))];
    await page.evaluate((bytes) => new Promise((done, fail) => {
      Module.FS.writeFile("/data/prefs.sqlite", new Uint8Array(bytes));
      Module.FS.syncfs(false, (err) => (err ? fail(err) : done()));
    }), seed);
    await page.addInitScript(() => (window.velmoraTestManual = true));
    await page.reload();
    await ready(page);
    await page.evaluate((n) => window.velmoraTest.step(n), Number(process.env.VELMORA_WINDOW_STEPS || 420));
    await page.waitForTimeout(300);
    const difference = await compareCanvas(page, "__reference/level500.png");
    console.log(`      level 500: mean difference ${difference.toFixed(2)} from the window's picture (tolerance ${REFERENCE_TOLERANCE})`);
    await shot(page, "level500-browser.png");
    check((await state(page)).level === 500, "the stored level 500 was not played");
    check(difference >= 0 && difference < REFERENCE_TOLERANCE, `mean difference ${difference}`);
    clean();
    await context.close();
  });
}

// The page's font holds only the glyphs the game draws: its own text comes from it, and a letter past it
// (a login in Armenian, say) from the browser's own sans-serif, never as an empty box.
async function checkFontFallback(page) {
  const same = await page.evaluate(() => {
    const ink = (font, text) => {
      const c = document.createElement("canvas");
      c.width = 400;
      c.height = 80;
      const x = c.getContext("2d");
      x.font = font;
      x.fillText(text, 10, 60);
      return Array.from(x.getImageData(0, 0, c.width, c.height).data.filter((_, i) => i % 4 === 3));
    };
    const equal = (a, b) => a.every((v, i) => v === b[i]);
    const game = window.velmoraTest.textFont(40);
    const result = {};
    for (const [name, text] of [["own", "Level 12 Ωж é…"], ["past", "\u0561\u0562\u0563"]]) {
      const mine = ink(game, text);
      result[name] = {inked: mine.some((v) => v > 0), likeSystem: equal(mine, ink("40px sans-serif", text))};
    }
    return result;
  });
  check(same.own.inked && !same.own.likeSystem, `the game's own text is not drawn in its font: ${JSON.stringify(same.own)}`);
  check(same.past.inked && same.past.likeSystem, `a letter past the font is not drawn by the browser's: ${JSON.stringify(same.past)}`);
}

// The page in every shape a phone or a tablet gives it: the game fills it (no bars: the corners show the
// game, not the page's colour), at the screen's pixel density; every cell's tap position is on the page and
// taps play; turning the device mid-level fits the board again and the level plays on to its win.
const BAR = [0x1d, 0x22, 0x30];
const SHAPES = [
  {name: "phone portrait 390 x 844 at 3x", file: "shape-phone.png", options: PHONE},
  {name: "small phone 320 x 568", file: "phone-small.png",
    options: {viewport: {width: 320, height: 568}, deviceScaleFactor: 2, hasTouch: true, isMobile: true}},
  {name: "landscape phone 844 x 390", file: "shape-phone-landscape.png",
    options: {viewport: {width: 844, height: 390}, deviceScaleFactor: 3, hasTouch: true, isMobile: true}},
  {name: "landscape tablet 1024 x 768, mouse", file: "tablet-landscape.png",
    options: {viewport: {width: 1024, height: 768}, deviceScaleFactor: 2}},
];
async function fillsThePage(page, viewport, dpr) {
  const seen = await page.evaluate(() => {
    const game = document.getElementById("game");
    const x = game.getContext("2d");
    const at = (px, py) => [...x.getImageData(px, py, 1, 1).data.slice(0, 3)];
    const w = game.width, h = game.height;
    const covers = [[0, 0], [innerWidth - 1, 0], [0, innerHeight - 1], [innerWidth - 1, innerHeight - 1]]
      .every(([px, py]) => document.elementFromPoint(px, py) === game);
    return {w, h, covers, corners: [at(0, 0), at(w - 1, 0), at(0, h - 1), at(w - 1, h - 1)],
      scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight, innerWidth, innerHeight]};
  });
  check(seen.w === Math.round(viewport.width * dpr) && seen.h === Math.round(viewport.height * dpr),
    `the canvas is ${seen.w} x ${seen.h} pixels on a ${viewport.width} x ${viewport.height} page at ${dpr}x`);
  check(seen.covers, "the canvas does not reach the page's corners");
  for (const c of seen.corners) {
    check(c.some((v, i) => Math.abs(v - BAR[i]) > 6), `a corner shows the page's bar colour ${c}`);
  }
  check(seen.scroll[0] <= seen.scroll[2] && seen.scroll[1] <= seen.scroll[3], `the page scrolls (${seen.scroll})`);
}
async function cellsOnThePage(page, viewport) {
  const b = await bottles(page);
  check(b.length === 3, `level 1 has 3 cells, the hook shows ${b.length}`);
  for (const p of b) {
    check(p.x > 0 && p.x < viewport.width && p.y > 0 && p.y < viewport.height,
      `a cell at ${JSON.stringify(p)} is off the ${viewport.width} x ${viewport.height} page`);
  }
  return b;
}
async function move(page, from, to) {
  let b = await bottles(page);
  await tapAt(page, b[from]);
  await page.waitForTimeout(400);
  b = await bottles(page);
  await tapAt(page, b[to]);
  await page.waitForTimeout(1400);
}
for (const shape of SHAPES) {
  await test(`${shape.name}: fills the page, taps play, a turn of the device re-fits and the level plays on`, async () => {
    const {context, page, clean} = await open(shape.options);
    const viewport = shape.options.viewport, dpr = shape.options.deviceScaleFactor;
    await start(page);
    if (shape === SHAPES[0]) await checkFontFallback(page);
    await afterSplash(page);
    await tap(page, "LoginLater");
    await gone(page, "LoginForm");
    await page.waitForTimeout(300);
    await fillsThePage(page, viewport, dpr);
    await cellsOnThePage(page, viewport);
    await move(page, 0, 2);
    const sounds = await page.evaluate(() => window.velmoraTest.sounds);
    check(sounds.includes("select"), `opening a cell played ${JSON.stringify(sounds)}`);
    await shot(page, shape.file);
    // Scaled, tinted, turned and mirrored art is made once: a settled board is only copies of it.
    const counts = () => page.evaluate(() => [window.velmoraTest.artMade, window.velmoraTest.turnedDraws, window.velmoraTest.frames]);
    const before = await counts();
    await page.waitForTimeout(700);
    const after = await counts();
    check(after[2] > before[2], "no frames were drawn");
    check(after[0] === before[0] && after[1] === before[1],
      `a settled board made ${after[0] - before[0]} pictures and turned ${after[1] - before[1]} by hand in ${after[2] - before[2]} frames`);

    // The device turned mid-level: the page's shape swaps.
    const turned = {width: viewport.height, height: viewport.width};
    await page.setViewportSize(turned);
    await page.waitForTimeout(400);
    await fillsThePage(page, turned, dpr);
    await cellsOnThePage(page, turned);
    await move(page, 1, 2);
    await move(page, 1, 0);
    await where(page, "LevelCompletePanel", 20000);
    clean();
    await context.close();
  });
}

await test("bad input: settings.json that is not JSON: a clear message, the game plays on", async () => {
  overrides.set("/settings.json", {body: "{ this is not json"});
  const {context, page, problems} = await open(PHONE, {allowErrors: true});
  try {
    await start(page);
    await afterSplash(page);
    const errors = await page.evaluate(() => window.velmoraTest.errors);
    check(errors.some((e) => e.includes("settings.json")), `no message names settings.json: ${JSON.stringify(errors)}`);
    const notice = await page.evaluate(() => getComputedStyle(document.getElementById("notice")).display);
    check(notice === "block", "the page shows no notice");
    await tap(page, "LoginLater");
    check((await bottles(page)).length === 3, "level 1 is not on the board");
    check(!problems.some((p) => p.startsWith("page error")), problems.join("; "));
    await shot(page, "bad-settings.png");
  } finally {
    overrides.delete("/settings.json");
    await context.close();
  }
});

await test("bad input: a link naming another scores server or a secret: refused with a warning, the game plays on", async () => {
  const {context, page, clean} = await open(PHONE);
  const elsewhere = [];
  page.on("request", (r) => new URL(r.url()).port === "9" && elsewhere.push(r.url()));
  try {
    await start(page, base + "?databaseServer=" + encodeURIComponent("http://127.0.0.1:9") + "&databasePassword=x");
    await afterSplash(page);
    const warnings = await page.evaluate(() => window.velmoraTest.warnings);
    check(warnings.some((w) => w.includes("databaseServer") && w.includes("never taken from the address")),
      `no warning refuses databaseServer: ${JSON.stringify(warnings)}`);
    check(warnings.some((w) => w.includes("databasePassword")), `no warning refuses databasePassword: ${JSON.stringify(warnings)}`);
    await tap(page, "LoginLater");
    check((await bottles(page)).length === 3, "level 1 is not on the board");
    check(elsewhere.length === 0, "the page spoke to the server of the link: " + elsewhere.join(", "));
    clean();
  } finally {
    await context.close();
  }
});

await test("bad input: a corrupt stored database: the game starts afresh with a warning", async () => {
  const {context, page, problems} = await open(PHONE, {allowErrors: true});
  await start(page);
  await page.evaluate(() => new Promise((done, fail) => {
    Module.FS.writeFile("/data/prefs.sqlite", "this is not a database, only text where one should be".repeat(40));
    Module.FS.syncfs(false, (err) => (err ? fail(err) : done()));
  }));
  await page.reload();
  await ready(page);
  await afterSplash(page);
  const log = await page.evaluate(() => window.velmoraTest.warnings.concat(window.velmoraTest.errors));
  check(log.some((l) => /prefs|Preferences|store/i.test(l)), `nothing said about the damaged store: ${JSON.stringify(log)}`);
  await tap(page, "LoginLater");
  check((await bottles(page)).length === 3, "level 1 is not on the board");
  check(!problems.some((p) => p.startsWith("page error")), problems.join("; "));
  await context.close();
});

await test("bad input: IndexedDB over its quota: a warning, play goes on, the next write stores it", async () => {
  const {context, page, problems} = await open(PHONE, {allowErrors: true});
  await start(page);
  await afterSplash(page);
  await page.evaluate(() => {
    window.__put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
  });
  await tap(page, "LoginLater");
  const b = await bottles(page);
  await tapAt(page, b[0]);
  await page.waitForTimeout(300);
  await tapAt(page, b[2]);
  await page.waitForFunction(() => window.velmoraTest.persistErrors > 0, null, {timeout: 10000});
  const notice = await page.evaluate(() => document.getElementById("notice").textContent);
  check(/could not be stored/.test(notice), `notice: ${notice}`);
  const frames = await page.evaluate(() => window.velmoraTest.frames);
  await page.waitForTimeout(500);
  check((await page.evaluate(() => window.velmoraTest.frames)) > frames, "the game stopped");
  const stored = await page.evaluate(() => window.velmoraTest.persisted);
  await page.evaluate(() => (IDBObjectStore.prototype.put = window.__put));
  await page.waitForFunction((n) => window.velmoraTest.persisted > n, stored, {timeout: 12000});
  check(!problems.some((p) => p.startsWith("page error")), problems.join("; "));
  await context.close();
});

await browser.close();
server.close();
console.log(`\nbrowser tests: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
