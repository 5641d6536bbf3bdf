// The service worker: every file of one build in a cache named after the build, so a second visit starts
// without the network and a new build replaces the old one whole (its cache is dropped once the new one
// is complete). settings.json is the host's: fetched from the network first, the cached copy offline.
const BUILD = "__VELMORA_BUILD__";
const CACHE = "velmora-" + BUILD;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const list = await (await fetch("files.json", {cache: "no-store"})).json();
    const cache = await caches.open(CACHE);
    await cache.addAll(list.files.concat(["settings.json"]).map((f) => new Request(f, {cache: "no-store"})));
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
