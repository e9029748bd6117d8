// The offline copy of the game: everything the page needs, kept in a cache named after the build. A new
// build has a new name; it is filled when it installs, takes over at once, and the old caches go.
'use strict';
const CACHE = 'shapefall-@VERSION@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('shapefall-') && k !== CACHE)
                                       .map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The cache first (the page's own address with any query, such as ?bot=1, is the page), then the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((hit) => hit || fetch(request)));
});
