// The page offline once loaded: every file of the site is kept in a cache; the network is asked
// first, so that a newer build is taken, and the cache answers when there is none.
'use strict';

const cacheName = 'amort-@PROJECT_VERSION@';
const siteFiles = [
  './', 'index.html', 'page.css', 'page.js', 'loanbook.js', 'loanbook-worker.js', 'amort.js',
  'amort.wasm', 'amort-loanbook.js', 'amort-loanbook.wasm', 'xterm.js', 'xterm.css',
  'addon-canvas.js', 'LICENSE.txt', 'favicon.svg',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(siteFiles)));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  event.respondWith(fetch(event.request)
    .then((response) => {
      const copy = response.clone();
      caches.open(cacheName).then((cache) => cache.put(event.request, copy));
      return response;
    })
    .catch(() => caches.match(event.request)));
});
