// The service worker: the page, its script, the game and its data are kept at install, so that
// the next visit starts with the network off. A new build has a new version and replaces the
// old cache.
const CACHE = 'glassfall-@gf_page_version@';
const SHELL = [
  './',
  'index.html',
  'page.js',
  'page.css',
  'glassfall.js',
  'glassfall.wasm',
  'glassfall.data',
  'manifest.webmanifest',
  'icon-192.png',
  'icon-512.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('glassfall-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The kept copy first (the query, ?autoplay and the like, does not change the files); the
// network for anything not kept.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, { ignoreSearch: true }).then((kept) => {
        if (kept) return kept;
        return fetch(request).catch(() =>
          request.mode === 'navigate' ? cache.match('index.html') : Response.error());
      })));
});
