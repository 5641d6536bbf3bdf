// The page side of Velmora in the browser: loading, the canvas drawing of the game's draw commands, the
// pointer, keys and the login text field, WebAudio sound, vibration, the mail link, and keeping the
// stored files in IndexedDB. The game itself is velmora-web.wasm (app/web_main.cpp).
"use strict";

(function () {
  const canvas = document.getElementById("game");
  const ctx = canvas.getContext("2d", {alpha: false});
  const loading = document.getElementById("loading");
  const bar = document.querySelector("#bar div");
  const status = document.getElementById("status");
  const notice = document.getElementById("notice");
  const login = document.getElementById("login");

  // What the browser tests read (and nothing the game depends on).
  const hook = (window.velmoraTest = {
    ready: false, frames: 0, urls: [], vibrations: 0, sounds: [], errors: [], warnings: [],
    firstFrameMs: 0, marks: {}, cover: false, settled: false, persisted: 0, persistErrors: 0, engineMs: [], drawMs: [],
    artMade: 0, turnedDraws: 0, // pictures made for the cache; sprites drawn through a canvas transform
    manual: !!window.velmoraTestManual, manualCount: 0, // stepped by hand (repeatable pictures)
  });

  function showNotice(text) {
    notice.textContent = text;
    notice.style.display = "block";
    clearTimeout(showNotice.timer);
    showNotice.timer = setTimeout(() => (notice.style.display = "none"), 6000);
  }

  // ---- Loading: the art (an atlas and the full-screen pictures), the font, the game ------------------
  const progress = {done: 0, total: 1, game: 0};
  const mark = (name) => (hook.marks[name] = performance.now());
  function updateBar() {
    const share = (progress.done / Math.max(1, progress.total)) * 0.7 + progress.game * 0.3;
    bar.style.width = Math.round(Math.min(1, share) * 100) + "%";
  }

  // The first frame's pictures (the page's preload hints name them) as <img>s made at once, so their
  // decoding starts before art.json arrives; the <img> takes the hint's download. One that is a whole
  // full-screen picture is also shown as the page's own element while the frame is only that picture
  // (showCover).
  const stage = document.getElementById("stage");
  const firstImages = new Map(); // file -> promise of the decoded <img>
  function firstImage(file) {
    let decoded = firstImages.get(file);
    if (!decoded) {
      const image = new Image();
      image.className = "cover";
      image.alt = "";
      image.setAttribute("elementtiming", "velmora-cover");
      image.src = file;
      stage.appendChild(image);
      decoded = image.decode().then(() => image, () => {
        throw new Error(file + " could not be read");
      });
      decoded.catch(() => {});
      firstImages.set(file, decoded);
    }
    return decoded;
  }
  for (const link of document.querySelectorAll("link[rel=preload][data-first-art]")) firstImage(link.getAttribute("href"));

  // The art: art.json names each sprite's picture, its rect there and whether it is a whole opaque picture.
  // Only the pictures the first frame shows ("first": the splash, which covers everything else) hold the
  // start; the atlas pages and the backdrops arrive behind it, each sprite drawn once it is here.
  const sprites = new Map(); // name -> {image, x, y, w, h, pivot, opaque}
  const pending = new Set(); // sprites still arriving
  // A picture decoded off the main thread (createImageBitmap), or through an <img> where that is missing.
  async function decodePicture(file) {
    const response = await fetch(file);
    if (!response.ok) throw new Error(file + ": " + response.status);
    const blob = await response.blob();
    if (window.createImageBitmap) return createImageBitmap(blob);
    const image = new Image();
    const url = URL.createObjectURL(blob);
    try {
      image.src = url;
      await image.decode();
    } finally {
      URL.revokeObjectURL(url);
    }
    return image;
  }
  async function loadArt() {
    const art = await (await fetch("art/art.json")).json();
    const entries = Object.entries(art.sprites);
    for (const [name] of entries) pending.add(name);
    const files = [...new Set(entries.map(([, s]) => s.image))];
    const first = files.filter((f) => entries.some(([, s]) => s.image === f && s.first));
    for (const file of first) firstImage(file); // the page may have come without its hints
    const load = async (file) => {
      const image = await (first.includes(file) ? firstImage(file) : decodePicture(file));
      for (const [name, s] of entries) {
        if (s.image !== file) continue;
        const [x, y, w, h] = s.rect;
        // Shown as the page's element only when the sprite is the whole picture.
        const cover = image instanceof HTMLImageElement && !x && !y && w === image.naturalWidth && h === image.naturalHeight;
        sprites.set(name, {image, x, y, w, h, pivot: s.pivot, opaque: !!s.opaque, cover: cover ? image : null});
        pending.delete(name);
      }
    };
    progress.total += first.length;
    updateBar();
    const firstIn = Promise.all(first.map(async (file) => {
      await load(file);
      progress.done++;
      updateBar();
    }));
    // The rest only then, so that their decoding does not slow the first pictures'.
    const rest = firstIn.then(() => Promise.all(files.filter((f) => !first.includes(f))
      .map((file) => load(file).catch((e) => console.warn("art " + file + " unavailable: " + e.message)))));
    return {first: firstIn, rest}; // wrapped: an async function would wait for them
  }
  // The font, behind the first frame as well (it shows no text): text measured before it is measured again.
  async function loadFont() {
    try {
      const face = new FontFace("VelmoraText", "url(fonts/velmora-text.ttf)");
      document.fonts.add(await face.load());
    } catch (e) {
      console.warn("the game's font is unavailable (" + e.message + "): the browser's own is used");
    }
    wrapped.clear();
  }

  // ---- Settings: settings.json beside the page, then the address's parameters ----------------------
  async function fetchSettings() {
    try {
      const response = await fetch("settings.json", {cache: "no-store"});
      if (response.ok) return await response.text();
      if (response.status !== 404) showNotice("settings.json could not be read (" + response.status + "): the defaults are used");
    } catch (e) {
      // Offline without a cached copy: the defaults.
    }
    return "{}";
  }
  function urlSettings() {
    const out = {};
    for (const [name, value] of new URLSearchParams(location.search)) out[name] = value;
    return JSON.stringify(out);
  }

  // ---- Stored files: the game's store in IndexedDB ---------------------------------------------------
  const STORE_PATH = "/data"; // the mount point, and the name of its IndexedDB database (index.html too)
  let persisting = false;
  let persistAgain = false;
  let lastCommits = -1;
  let lastProblem = "";
  function persist() {
    if (!window.Module || !Module.FS) return;
    if (persisting) {
      persistAgain = true;
      return;
    }
    persisting = true;
    Module.FS.syncfs(false, (err) => {
      persisting = false;
      if (err) {
        hook.persistErrors++;
        const text = "Progress could not be stored in this browser (" + (err.name || err.message || err) +
          "): free some space; the game keeps trying";
        console.warn(text);
        showNotice(text);
        setTimeout(persist, 5000);
      } else {
        hook.persisted++;
      }
      if (persistAgain) {
        persistAgain = false;
        persist();
      }
    });
  }
  document.addEventListener("visibilitychange", () => document.visibilityState === "hidden" && persist());
  window.addEventListener("pagehide", persist);
  window.addEventListener("beforeunload", persist);

  // ---- Sound ----------------------------------------------------------------------------------------
  const clips = ["hammer1", "hammer2", "land", "refuse", "select", "win"];
  let audio = null;
  const buffers = new Map();
  const playing = new Map(); // source id -> nodes
  function unlockAudio() {
    if (audio) {
      if (audio.state === "suspended") audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    for (const clip of clips) {
      fetch("sounds/" + clip + ".mp3").then((r) => r.arrayBuffer()).then((b) => audio.decodeAudioData(b))
        .then((buffer) => buffers.set(clip, buffer)).catch(() => console.warn("sound " + clip + " unavailable"));
    }
  }
  function play(clip, volume, loop, source) {
    hook.sounds.push(clip);
    if (!audio || audio.state !== "running") return;
    const buffer = buffers.get(clip);
    if (!buffer) return;
    const node = audio.createBufferSource();
    node.buffer = buffer;
    node.loop = !!loop;
    const gain = audio.createGain();
    gain.gain.value = Math.max(0, Math.min(1, volume));
    node.connect(gain).connect(audio.destination);
    node.start();
    if (source) {
      if (!playing.has(source)) playing.set(source, new Set());
      playing.get(source).add(node);
      node.onended = () => playing.get(source) && playing.get(source).delete(node);
    }
  }
  function stop(source) {
    const nodes = playing.get(source);
    if (!nodes) return;
    for (const node of nodes) node.stop();
    playing.delete(source);
  }

  // ---- Drawing --------------------------------------------------------------------------------------
  const strings = [];
  const scaled = new Map(); // sprite|w|h|tint -> {canvas, used}
  let frameNumber = 0;
  let cmdFloats = 23;

  function stringOf(id) {
    let s = strings[id];
    if (s === undefined) s = strings[id] = Module.UTF8ToString(Module._velmora_string(id));
    return s;
  }
  function channel(v) {
    return Math.round(Math.max(0, Math.min(1, v)) * 255);
  }
  // The sprite scaled once to the size it is drawn at, tinted once per colour, and turned by quarter turns
  // and mirrored once (turn 0-3 clockwise): a frame then only copies pictures as they are.
  function picture(name, w, h, r, g, b, turn = 0, flip = 0) {
    const s = sprites.get(name);
    if (!s) return null;
    const pw = Math.max(1, Math.round(w)), ph = Math.max(1, Math.round(h));
    const tinted = r < 0.999 || g < 0.999 || b < 0.999;
    const key = name + "|" + pw + "|" + ph + (tinted ? "|" + channel(r) + "," + channel(g) + "," + channel(b) : "") +
      (turn || flip ? "|" + turn + (flip ? "m" : "") : "");
    let entry = scaled.get(key);
    if (!entry) {
      const c = document.createElement("canvas");
      if (turn || flip) {
        const upright = picture(name, w, h, r, g, b);
        c.width = turn % 2 ? ph : pw;
        c.height = turn % 2 ? pw : ph;
        const x = c.getContext("2d");
        x.translate(c.width / 2, c.height / 2);
        x.rotate((turn * Math.PI) / 2);
        if (flip) x.scale(-1, 1);
        x.drawImage(upright, -pw / 2, -ph / 2);
      } else {
        c.width = pw;
        c.height = ph;
        const x = c.getContext("2d");
        x.imageSmoothingQuality = "high";
        x.drawImage(s.image, s.x, s.y, s.w, s.h, 0, 0, pw, ph);
        if (tinted) {
          x.globalCompositeOperation = "multiply";
          x.fillStyle = "rgb(" + channel(r) + "," + channel(g) + "," + channel(b) + ")";
          x.fillRect(0, 0, pw, ph);
          x.globalCompositeOperation = "destination-in";
          x.drawImage(s.image, s.x, s.y, s.w, s.h, 0, 0, pw, ph);
        }
      }
      entry = {canvas: c, used: frameNumber};
      scaled.set(key, entry);
      hook.artMade++;
    }
    entry.used = frameNumber;
    return entry.canvas;
  }
  // The quarter turn (0-3, clockwise) an angle in degrees is, or -1 for any other angle.
  function quarterTurn(angle) {
    const q = Math.round(angle / 90);
    return Math.abs(angle - q * 90) < 0.01 ? ((q % 4) + 4) % 4 : -1;
  }
  function forgetUnused() {
    if (frameNumber % 120 !== 0) return;
    for (const [key, entry] of scaled) if (frameNumber - entry.used > 600) scaled.delete(key);
  }

  function clipTo(c) {
    const mode = c[14];
    if (!mode) return false;
    ctx.save();
    ctx.beginPath();
    if (mode === 1) {
      ctx.rect(c[15], c[16], c[17] - c[15], c[18] - c[16]);
      ctx.clip();
    } else {
      ctx.rect(0, 0, canvas.width, canvas.height);
      ctx.rect(c[15], c[16], c[17] - c[15], c[18] - c[16]);
      ctx.clip("evenodd");
    }
    return true;
  }
  function drawSprite(c) {
    const [, id, x, y, w, h, px, py, angle, flip, r, g, b, a] = c;
    const name = stringOf(id);
    const fill = c[19], amount = c[20];
    const partial = fill && amount < 1;
    const turn = partial ? -1 : quarterTurn(angle);
    const art = turn >= 0 ? picture(name, w, h, r, g, b, turn, flip ? 1 : 0) : picture(name, w, h, r, g, b);
    if (!art) return pending.has(name) ? undefined : placeholder(x, y, w, h, r, g, b, a);
    const clipped = clipTo(c);
    ctx.globalAlpha = Math.max(0, Math.min(1, a));
    if (turn >= 0) {
      // The rect turned about its pivot by whole quarters is again a rect: the made picture is copied there.
      const cx = x + px, cy = y + py;
      const dx = [-px, w - px], dy = [-py, h - py];
      const cs = [1, 0, -1, 0][turn], sn = [0, 1, 0, -1][turn];
      let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
      for (const u of dx) {
        for (const v of dy) {
          const qx = cx + u * cs - v * sn, qy = cy + u * sn + v * cs;
          x0 = Math.min(x0, qx);
          y0 = Math.min(y0, qy);
          x1 = Math.max(x1, qx);
          y1 = Math.max(y1, qy);
        }
      }
      ctx.drawImage(art, x0, y0, x1 - x0, y1 - y0);
    } else {
      ctx.save();
      ctx.translate(x + px, y + py);
      if (angle) ctx.rotate((angle * Math.PI) / 180);
      ctx.translate(-px, -py);
      if (flip) {
        ctx.translate(w, 0);
        ctx.scale(-1, 1);
      }
      if (fill === 1 && amount < 1) { // horizontal: grows from the left
        ctx.drawImage(art, 0, 0, art.width * amount, art.height, 0, 0, w * amount, h);
      } else if (fill === 2 && amount < 1) { // vertical: grows from the bottom
        ctx.drawImage(art, 0, art.height * (1 - amount), art.width, art.height * amount, 0, h * (1 - amount), w, h * amount);
      } else if (fill === 3 && amount < 1) { // radial: clockwise from the bottom
        ctx.beginPath();
        ctx.moveTo(w / 2, h / 2);
        ctx.arc(w / 2, h / 2, Math.hypot(w, h), Math.PI / 2, Math.PI / 2 + 2 * Math.PI * amount);
        ctx.closePath();
        ctx.clip();
        ctx.drawImage(art, 0, 0, w, h);
      } else {
        ctx.drawImage(art, 0, 0, w, h);
      }
      ctx.restore();
      hook.turnedDraws++;
    }
    ctx.globalAlpha = 1;
    if (clipped) ctx.restore();
  }
  function placeholder(x, y, w, h, r, g, b, a) {
    ctx.fillStyle = "rgba(" + channel(r) + "," + channel(g) + "," + channel(b) + "," + a * 0.3 + ")";
    ctx.fillRect(x, y, w, h);
  }
  function drawRect(c) {
    const [, , x, y, w, h, px, py, angle, , r, g, b, a] = c;
    ctx.fillStyle = "rgba(" + channel(r) + "," + channel(g) + "," + channel(b) + "," + Math.max(0, Math.min(1, a)) + ")";
    if (!angle) return ctx.fillRect(x, y, w * (c[19] === 1 ? c[20] : 1), h);
    ctx.save();
    ctx.translate(x + px, y + py);
    ctx.rotate((angle * Math.PI) / 180);
    ctx.fillRect(-px, -py, w, h);
    ctx.restore();
  }
  // The game's font, cut to the glyphs the game draws; a letter past them (a login in another script) comes
  // from the browser's own sans-serif.
  const textFont = (hook.textFont = (px) => px + "px VelmoraText, sans-serif");
  // Word wrap to the rect's width, as the window's labels do; lines aligned inside the rect.
  const wrapped = new Map();
  function lines(text, px, width) {
    const key = px + "|" + Math.round(width) + "|" + text;
    let out = wrapped.get(key);
    if (out) return out;
    out = [];
    for (const paragraph of text.split("\n")) {
      if (width <= 0) {
        out.push(paragraph);
        continue;
      }
      let line = "";
      for (const word of paragraph.split(" ")) {
        const next = line ? line + " " + word : word;
        if (line && ctx.measureText(next).width > width) {
          out.push(line);
          line = word;
        } else {
          line = next;
        }
      }
      out.push(line);
    }
    if (wrapped.size > 2000) wrapped.clear();
    wrapped.set(key, out);
    return out;
  }
  function drawText(c) {
    const [, id, x, y, w, , , , angle, , r, g, b, a] = c;
    const px = c[21], align = c[22];
    const text = stringOf(id);
    if (!text || px <= 0) return;
    ctx.font = textFont(px);
    const rows = lines(text, px, w);
    // DejaVu Sans Bold's line box (ascent 0.928 em, descent 0.236 em), centred as the window's labels are.
    const lineHeight = px * 1.164;
    ctx.save();
    ctx.translate(x, y);
    if (angle) ctx.rotate((angle * Math.PI) / 180);
    ctx.fillStyle = "rgba(" + channel(r) + "," + channel(g) + "," + channel(b) + "," + Math.max(0, Math.min(1, a)) + ")";
    ctx.textBaseline = "alphabetic";
    ctx.textAlign = align === 0 ? "left" : align === 2 ? "right" : "center";
    const ax = w <= 0 ? 0 : align === 0 ? -w / 2 : align === 2 ? w / 2 : 0;
    const top = -(rows.length * lineHeight) / 2 + px * 0.928;
    for (let i = 0; i < rows.length; i++) ctx.fillText(rows[i], ax, top + i * lineHeight);
    ctx.restore();
  }

  // While the frame is one whole picture over the view with nothing on it (the splash), the page shows
  // that picture as its <img> over the canvas instead of drawing it: the browser's compositor scales it
  // off the main thread, where drawing it into the canvas at a 3x screen's size took 40-70 ms in software.
  // The canvas stays under it (the pointer still goes to it). Once that frame is on the screen, the
  // canvas's copy of the picture is made behind the <img> (one slow frame nobody sees), so the frame
  // that first draws more than the picture (the splash fading) is as quick as before.
  let cover = null; // the <img> shown over the canvas
  let coverReady = ""; // the picture and size the canvas has drawn behind it
  function hideCover() {
    if (!cover) return;
    cover.style.display = "none";
    cover = null;
    hook.cover = false;
  }
  function showCover(first, count, base, heap) {
    const o = base + first * cmdFloats;
    const s = first > 0 && first === count - 1 && heap[o + 9] === 0 && heap[o + 10] >= 0.999 && heap[o + 11] >= 0.999 &&
      heap[o + 12] >= 0.999 ? sprites.get(stringOf(heap[o + 1])) : null;
    if (!s || !s.cover) {
      hideCover();
      return false;
    }
    if (cover !== s.cover) hideCover();
    cover = s.cover;
    hook.cover = true;
    const k = canvas.getBoundingClientRect().width / canvas.width;
    const [x, y, w, h] = [heap[o + 2], heap[o + 3], heap[o + 4], heap[o + 5]];
    Object.assign(cover.style, {display: "block", left: x * k + "px", top: y * k + "px", width: w * k + "px", height: h * k + "px"});
    const name = stringOf(heap[o + 1]);
    const key = name + "|" + Math.round(w) + "|" + Math.round(h) + "|" + canvas.width + "x" + canvas.height;
    if ((hook.firstFrameMs || hook.frames > 30) && coverReady !== key) {
      ctx.drawImage(picture(name, w, h, 1, 1, 1), x, y, w, h);
      coverReady = key;
    } else if (coverReady === key) {
      picture(name, w, h, 1, 1, 1); // kept in the cache while it is shown
    }
    return true;
  }

  function draw(count) {
    const base = Module._velmora_commands() >> 2;
    const heap = Module.HEAPF32;
    // What lies under the last opaque picture that covers the whole view is never seen.
    let first = 0;
    for (let i = count - 1; i > 0; i--) {
      const o = base + i * cmdFloats;
      if (heap[o] !== 2 || heap[o + 8] !== 0 || heap[o + 13] < 1 || heap[o + 14] !== 0 || heap[o + 19] !== 0) continue;
      const s = sprites.get(stringOf(heap[o + 1]));
      if (!s || !s.opaque) continue;
      const cl = heap[base + 2], ct = heap[base + 3], cw = heap[base + 4], ch = heap[base + 5];
      if (heap[o + 2] <= cl + 0.01 && heap[o + 3] <= ct + 0.01 && heap[o + 2] + heap[o + 4] >= cl + cw - 0.01 &&
          heap[o + 3] + heap[o + 5] >= ct + ch - 0.01) {
        first = i;
        break;
      }
    }
    if (showCover(first, count, base, heap)) return;
    const c = new Array(cmdFloats);
    for (let i = 0; i < count; i++) {
      const o = base + i * cmdFloats;
      for (let k = 0; k < cmdFloats; k++) c[k] = heap[o + k];
      if (c[0] === 1) {
        if (first > 0) continue;
        ctx.fillStyle = "rgb(" + channel(c[10]) + "," + channel(c[11]) + "," + channel(c[12]) + ")";
        ctx.fillRect(c[2], c[3], c[4], c[5]);
        continue;
      }
      if (i < first) continue;
      if (c[0] === 2) drawSprite(c);
      else if (c[0] === 3) drawRect(c);
      else if (c[0] === 4) drawText(c);
    }
  }

  // ---- Input ----------------------------------------------------------------------------------------
  let pointerId = null;
  function toCanvas(e) {
    const rect = canvas.getBoundingClientRect();
    return [(e.clientX - rect.left) * (canvas.width / rect.width), (e.clientY - rect.top) * (canvas.height / rect.height)];
  }
  canvas.addEventListener("pointerdown", (e) => {
    unlockAudio();
    if (pointerId !== null) return; // one finger is the pointer; the others are ignored
    pointerId = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    const [x, y] = toCanvas(e);
    Module._velmora_pointer(x, y, 1);
    e.preventDefault();
  });
  canvas.addEventListener("pointermove", (e) => {
    if (e.pointerId !== pointerId) return;
    const [x, y] = toCanvas(e);
    Module._velmora_pointer(x, y, 1);
  });
  function lift(e) {
    if (e.pointerId !== pointerId) return;
    pointerId = null;
    const [x, y] = toCanvas(e);
    Module._velmora_pointer(x, y, 0);
    // The phone's keyboard opens only from inside the tap: the login field takes the focus here.
    if (loginRect && e.type === "pointerup") {
      const [lx, ly, lw, lh] = loginRect;
      if (x >= lx && x <= lx + lw && y >= ly && y <= ly + lh) openLogin();
    }
  }
  canvas.addEventListener("pointerup", lift);
  canvas.addEventListener("pointercancel", lift);
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  document.addEventListener("gesturestart", (e) => e.preventDefault());
  window.addEventListener("keydown", (e) => {
    if (e.target === login) return;
    if (e.key === "Escape" || e.key === "GoBack" || e.key === "BrowserBack") {
      Module._velmora_back();
      e.preventDefault();
    }
  });
  // The phone's back button walks the history: one entry is kept to be taken back as the game's back.
  history.replaceState({velmora: "base"}, "");
  history.pushState({velmora: "game"}, "");
  window.addEventListener("popstate", () => {
    if (!started) return;
    Module._velmora_back();
    history.pushState({velmora: "game"}, "");
  });

  // ---- The login text field: a real input over the game's field ----------------------------------
  let loginRect = null; // the game's field, canvas pixels
  let editing = false;
  function openLogin() {
    placeLogin(loginRect);
    login.style.display = "block";
    login.focus({preventScroll: true});
  }
  function placeLogin(r) {
    const rect = canvas.getBoundingClientRect();
    const k = rect.width / canvas.width;
    login.style.left = rect.left + r[0] * k + "px";
    login.style.top = rect.top + r[1] * k + "px";
    login.style.width = r[2] * k + "px";
    login.style.height = r[3] * k + "px";
  }
  login.addEventListener("input", () => {
    const text = login.value;
    const size = Module.lengthBytesUTF8(text) + 1;
    const ptr = Module._malloc(size);
    Module.stringToUTF8(text, ptr, size);
    Module._velmora_set_text(ptr);
    Module._free(ptr);
  });
  login.addEventListener("keydown", (e) => {
    if (e.key === "Enter" || e.key === "Escape") {
      e.preventDefault();
      login.blur();
    }
  });
  login.addEventListener("blur", () => {
    login.style.display = "none";
    if (editing) Module._velmora_end_edit();
    editing = false;
  });
  function syncLogin() {
    const focus = Module.UTF8ToString(Module._velmora_focus());
    if (focus) {
      loginRect = JSON.parse(focus);
      if (!editing) {
        editing = true;
        login.value = Module.UTF8ToString(Module._velmora_focused_text());
        openLogin();
      } else {
        placeLogin(loginRect);
      }
      return;
    }
    // Where the field is, so a tap on it can open the keyboard inside the tap itself.
    loginRect = JSON.parse(Module.UTF8ToString(Module._velmora_object(stringPtr("LoginInput"))));
    if (editing) {
      editing = false;
      login.blur();
    }
  }
  const stringPtrs = new Map();
  function stringPtr(text) {
    let ptr = stringPtrs.get(text);
    if (!ptr) {
      const size = Module.lengthBytesUTF8(text) + 1;
      ptr = Module._malloc(size);
      Module.stringToUTF8(text, ptr, size);
      stringPtrs.set(text, ptr);
    }
    return ptr;
  }

  // ---- The loop ---------------------------------------------------------------------------------------
  let started = false;
  let last = 0;
  let stopped = false;
  // The canvas covers the page at the screen's own pixel density; the game takes the page's shape, and
  // the safe-area insets (a notch, rounded corners) go to it so buttons and the board keep clear of them.
  const insetProbe = document.getElementById("insets");
  function resize() {
    const dpr = window.devicePixelRatio || 1;
    const stage = canvas.parentElement.getBoundingClientRect();
    const w = Math.max(1, Math.round(stage.width * dpr)), h = Math.max(1, Math.round(stage.height * dpr));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      coverReady = "";
      scaled.clear();
      wrapped.clear();
    }
    const style = getComputedStyle(insetProbe);
    const k = canvas.width / Math.max(1, stage.width);
    window.Module.velmoraInsets = ["paddingLeft", "paddingTop", "paddingRight", "paddingBottom"]
      .map((side) => (parseFloat(style[side]) || 0) * k);
    return dpr;
  }
  function frame(now) {
    if (stopped) return;
    const dpr = resize();
    const elapsed = last ? Math.max(0, now - last) / 1000 : 1 / 60;
    last = now;
    const t0 = performance.now();
    const count = hook.manual ? hook.manualCount : Module._velmora_frame(elapsed, canvas.width, canvas.height, dpr);
    const t1 = performance.now();
    if (count < 0) return quit();
    draw(count);
    const t2 = performance.now();
    frameNumber++;
    hook.frames++;
    if (hook.engineMs.length < 4000) {
      hook.engineMs.push(t1 - t0);
      hook.drawMs.push(t2 - t1);
    }
    forgetUnused();
    syncLogin();
    const commits = Module._velmora_commits();
    if (commits !== lastCommits) {
      lastCommits = commits;
      persist(); // every commit goes to IndexedDB at once: a closed tab loses no win or purchase
    }
    const problem = Module.UTF8ToString(Module._velmora_store_problem());
    if (problem !== lastProblem) {
      lastProblem = problem;
      if (problem) console.warn("Progress is not being saved: " + problem);
    }
    if (hook.frames === 1) {
      mark("drawn");
      loading.style.display = "none";
      hook.ready = true;
      whenOnScreen();
    }
    requestAnimationFrame(frame);
  }
  // When the first frame is on the screen (velmoraTest.firstFrameMs, the start-up figure): a shown <img>
  // reports its own presentation (element timing); a canvas frame is handed to the compositor in the next
  // frame's commit, so the time after that frame's task stands for it.
  function whenOnScreen() {
    const done = (t) => {
      if (!hook.firstFrameMs) hook.firstFrameMs = t;
    };
    if (cover && window.PerformanceObserver && (PerformanceObserver.supportedEntryTypes || []).includes("element")) {
      const shown = cover;
      setTimeout(() => done(performance.now()), 2000); // never reported (hidden before it was painted)
      new PerformanceObserver((list, observer) => {
        for (const entry of list.getEntries()) {
          if (entry.element !== shown) continue;
          observer.disconnect();
          done(entry.renderTime || performance.now());
        }
      }).observe({type: "element", buffered: true});
      return;
    }
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done(performance.now());
      channel.port2.postMessage(0);
    });
  }
  // Tests step the game by hand: exactly n fixed steps, drawn once.
  hook.step = (n) => {
    const dpr = resize();
    let count = 0;
    for (let i = 0; i < n; i++) count = Module._velmora_step(canvas.width, canvas.height, dpr);
    hook.manualCount = count;
    return count;
  };
  function point(json) {
    const p = JSON.parse(json);
    if (!p) return null;
    const rect = canvas.getBoundingClientRect();
    const k = rect.width / canvas.width;
    const [x, y] = p.length === 4 ? [p[0] + p[2] / 2, p[1] + p[3] / 2] : p;
    return {x: rect.left + x * k, y: rect.top + y * k};
  }
  hook.bottles = () => JSON.parse(Module.UTF8ToString(Module._velmora_test_bottles())).map((p) => point(JSON.stringify(p)));
  hook.object = (name) => point(Module.UTF8ToString(Module._velmora_object(stringPtr(name))));
  hook.state = () => JSON.parse(Module.UTF8ToString(Module._velmora_test_state()));
  hook.persist = persist;

  function quit() {
    stopped = true;
    persist();
    loading.style.display = "flex";
    bar.parentElement.style.display = "none";
    status.textContent = "Velmora has stopped. Reload the page to play again.";
  }

  // ---- Start ------------------------------------------------------------------------------------------
  // The stored files come back from IndexedDB while the art is still arriving. Opening the database and
  // reading it file by file took the browser 50-60 ms, so the page itself opens it and reads it whole in
  // one transaction as it starts (velmoraStoreRead, in index.html). When it is the game's IndexedDB file
  // system's own database (the name, version and table that file system keeps), the connection goes to
  // that file system (it keeps one per mount point) and the files are put into the mount as its own
  // read-back puts them; otherwise the file system reads them back itself.
  const STORE_TABLE = "FILE_DATA"; // the table index.html reads
  const storeRead = window.velmoraStoreRead || Promise.resolve({db: null, entries: null});
  function mountStore() {
    const FS = Module.FS;
    FS.mkdir(STORE_PATH);
    FS.mount(Module.IDBFS, {}, STORE_PATH);
    Module.addRunDependency("stored-files");
    mark("store");
    const done = (err) => {
      mark("store-read");
      if (err) {
        console.warn("The stored progress could not be read (" + err + "): the game starts afresh");
        showNotice("The stored progress could not be read: the game starts afresh");
      }
      Module.removeRunDependency("stored-files");
    };
    storeRead.then(({db, entries}) => {
      const IDBFS = Module.IDBFS;
      const own = db && IDBFS.dbs && !IDBFS.dbs[STORE_PATH] && db.version === IDBFS.DB_VERSION &&
        IDBFS.DB_STORE_NAME === STORE_TABLE && db.objectStoreNames.contains(STORE_TABLE);
      if (own) IDBFS.dbs[STORE_PATH] = db;
      else if (db) db.close();
      if (!own || !entries || typeof IDBFS.storeLocalEntry !== "function") return FS.syncfs(true, done);
      // Into the empty mount, in the order of their paths (a folder before what it holds), as the file
      // system's read-back does; the first error ends it as there.
      let error = null;
      for (const [path, entry] of entries) {
        if (error) break;
        IDBFS.storeLocalEntry(path, entry, (e) => (error = e));
      }
      done(error);
    });
  }
  function writeSettings(settings) {
    Module.FS.mkdir("/page");
    Module.FS.writeFile("/page/settings.json", settings);
    Module.FS.writeFile("/page/url-settings.json", urlSettings());
  }

  async function start() {
    // The game downloads, compiles and starts (main) while the first frame's pictures arrive and decode;
    // it runs once settings.json and art.json are in, and draws its first frame when the pictures are.
    // The rest of the art and the font come in behind them (velmoraTest.settled once all are here).
    const art = loadArt();
    const firstArt = art.then((a) => a.first.then(() => mark("first-art"), (e) => {
      status.textContent = "Velmora could not be loaded: " + e.message; // art.json's own failure is told below
      console.error(e);
      throw e;
    }));
    firstArt.catch(() => {});
    const assets = Promise.all([fetchSettings(), art]);
    // The service worker copies the whole build for offline play: only once this visit has what it needs,
    // so its downloads never hold up the first frame.
    Promise.all([art.then((a) => a.rest), loadFont()]).then(() => {
      mark("settled");
      hook.settled = true;
      if ("serviceWorker" in navigator && window.isSecureContext) {
        navigator.serviceWorker.register("sw.js").catch((e) => console.warn("offline play unavailable: " + e));
      }
    }, () => {});
    window.Module = {
      canvas,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      velmoraLog(kind, text) {
        if (kind === 2) {
          hook.errors.push(text);
          console.error(text);
          if (text.startsWith("Settings:")) showNotice(text);
        } else if (kind === 1) {
          hook.warnings.push(text);
          console.warn(text);
        } else {
          console.log(text);
        }
      },
      velmoraStringsReset: () => (strings.length = 0),
      velmoraPlay: (clip, volume, loop, source) => play(clip, volume, loop, source),
      velmoraStop: (source) => stop(source),
      velmoraVibrate() {
        hook.vibrations++;
        if (navigator.vibrate) navigator.vibrate(250);
      },
      velmoraOpenURL(url) {
        hook.urls.push(url);
        if (!/^(https?:|mailto:)/i.test(url)) return console.warn("not opened: " + url);
        if (hook.noNavigation) return;
        const a = document.createElement("a");
        a.href = url;
        a.target = "_blank";
        a.rel = "noopener";
        a.click();
      },
      monitorRunDependencies(left) {
        progress.game = left ? 0.5 : 1;
        updateBar();
      },
      preRun: [() => {
        mountStore();
        Module.addRunDependency("page-assets");
        assets.then(([settings]) => {
          writeSettings(settings);
          Module.removeRunDependency("page-assets");
        }, (e) => {
          status.textContent = "Velmora could not be loaded: " + e.message;
          console.error(e);
        });
      }],
      // The game's code as the page's first script compiled it (index.html); where that is missing, from
      // its download here.
      instantiateWasm(imports, receive) {
        (window.velmoraWasm || fetch("velmora-web.wasm", {credentials: "same-origin"}).then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)))
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch((e) => {
            status.textContent = "Velmora could not start: " + e;
            console.error(e);
          });
        return {}; // the exports arrive through receive
      },
      onRuntimeInitialized() {
        mark("runtime");
        cmdFloats = Module._velmora_command_floats();
      },
      postRun: [() => {
        mark("main");
        started = true;
        status.textContent = "";
        // The first frame as soon as its pictures are in, not a display refresh later.
        firstArt.then(() => frame(performance.now()), () => {});
      }],
      onAbort(what) {
        status.textContent = "Velmora could not start: " + what;
      },
    };
    status.textContent = "Starting…";
    // The game's loader is the page's next script (index.html), run as soon as it is here: inserted from
    // here it ran some 20 ms later. A download that fails reaches the window as an error event.
    window.addEventListener("error", (e) => {
      if (e.target instanceof HTMLScriptElement && /velmora-web\.js$/.test(e.target.src)) {
        status.textContent = "Velmora could not be loaded: check the connection and reload";
      }
    }, true);
  }
  start().catch((e) => {
    status.textContent = "Velmora could not be loaded: " + e.message;
    console.error(e);
  });
})();
