// Keeps the page's files so that it starts without the network after one
// visit. The cache is named by the build (web/build writes its version in
// place of BUILD), so a new build installs beside the old one at its first
// load, takes over, and serves the page from the next load on.
"use strict";

const cacheName = "vortaki-BUILD";
const files = ["./", "index.html", "page.js", "games.js", "sound.js", "vortaki.js", "vortaki.wasm", "vortaki-sound.wasm",
               "vortaki.webmanifest", "icons/vortaki-16.png", "icons/vortaki-32.png", "icons/vortaki-48.png",
               "icons/vortaki-64.png", "icons/vortaki-128.png", "icons/vortaki-256.png"];

self.addEventListener("install", (event) => {
  // From the server itself, never from the browser's own cache: one build's files together.
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith("vortaki-") && name !== cacheName)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's files from this build's cache (the page's own query, ?clock=
// and the like, left aside); anything else from the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
