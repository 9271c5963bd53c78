// Keeps every file of the site in the cache at install, so that after one visit the page
// loads and computes with no network. scripts/web.sh writes the list and the version (a hash
// of every file) into the copy it builds.
const VERSION = 'varelto-@VERSION@';
const FILES = [@FILES@];

// The files are those the first visit was sent: asked for again with their validators, the
// server answers "304 Not Modified" and the browser's copies are kept, nothing downloaded twice.
// Where the browser can, it takes them from this version's cache itself, without starting the
// worker (the worker's start would delay every later visit).
self.addEventListener('install', (event) => {
  event.addRoutes?.({ condition: { requestMethod: 'GET' }, source: { cacheName: VERSION } })?.catch(() => {});
  // The page is fetched once, as index.html, and kept under the folder's address ("./") too.
  event.waitUntil(caches.open(VERSION).then(async (cache) => {
    await cache.addAll(FILES);
    await cache.put('./', await cache.match('index.html'));
  }).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key !== VERSION).map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

// The cache first: the files of one version never change.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(VERSION)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
