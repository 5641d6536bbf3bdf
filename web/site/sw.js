// The service worker: every file of one build in a cache named after the build, so a second visit starts
// without the network and a new build replaces the old one whole (its cache is dropped once the new one
// is complete). settings.json is the host's: fetched from the network first, the cached copy offline.
const BUILD = "__VELMORA_BUILD__";
const CACHE = "velmora-" + BUILD;

async function digestOf(response) {
  const bytes = new Uint8Array(await crypto.subtle.digest("SHA-256", await response.arrayBuffer()));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const list = await (await fetch("files.json", {cache: "no-store"})).json();
    const cache = await caches.open(CACHE);
    const digests = list.sha256 || {};
    // The page has just fetched most of these: the browser's cache has them. A copy from there is kept
    // only when its digest is this build's; otherwise it comes from the network, and if even that is not
    // this build's (a new one was put up meanwhile), the install fails and the next visit tries again.
    await Promise.all(list.files.map(async (file) => {
      let response = digests[file] ? await fetch(file, {cache: "force-cache"}).catch(() => null) : null;
      if (!response || !response.ok || (await digestOf(response.clone())) !== digests[file]) {
        response = await fetch(file, {cache: "no-store"});
        if (!response.ok) throw new Error(file + ": " + response.status);
        if (digests[file] && (await digestOf(response.clone())) !== digests[file]) throw new Error(file + " is not of build " + BUILD);
      }
      await cache.put(file, response);
    }));
    const settings = await fetch("settings.json", {cache: "no-store"});
    if (settings.ok) await cache.put("settings.json", settings);
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("velmora-") && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  if (url.pathname.endsWith("/settings.json")) {
    event.respondWith((async () => {
      try {
        const response = await fetch(event.request, {cache: "no-store"});
        if (response.ok) (await caches.open(CACHE)).put("settings.json", response.clone());
        return response;
      } catch (e) {
        const cached = await caches.match("settings.json", {cacheName: CACHE});
        if (cached) return cached;
        throw e;
      }
    })());
    return;
  }
  event.respondWith((async () => {
    const cached = await caches.match(event.request, {cacheName: CACHE, ignoreSearch: true});
    return cached || fetch(event.request);
  })());
});
