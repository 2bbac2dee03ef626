// SPDX-License-Identifier: MIT
// Keeps the page usable offline: on install it caches the page's files, then
// answers every request of the page from the caches first, the network after.
// make_site.py fills in the cache's name (a hash of the site's files) and the
// list of files, so that a new version of the site, found on a visit, caches
// itself anew and drops the old cache when it takes over. The dictionary
// mode's data is cached by the page once it has fetched it (dictionary.js);
// an entry of an older data file goes too.
"use strict";

const PAGE_CACHE = "@ROZ_CACHE@";
const PAGE_FILES = ["@ROZ_FILES@"];
const DICTIONARY_CACHE = "rozedazoz-dictionary";
const DICTIONARY_URL = new URL("dictionary.data?v=@ROZ_DATA_VERSION@", self.location.href).href;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(PAGE_CACHE)
      .then((cache) => cache.addAll(PAGE_FILES.map((file) => new Request(file, { cache: "reload" }))))
      .then(() => self.skipWaiting()),
  );
});

async function dropOldCaches() {
  for (const name of await caches.keys()) {
    if (name.startsWith("rozedazoz-") && name !== PAGE_CACHE && name !== DICTIONARY_CACHE) {
      await caches.delete(name);
    }
  }
  const dictionary = await caches.open(DICTIONARY_CACHE);
  for (const request of await dictionary.keys()) {
    if (request.url !== DICTIONARY_URL) await dictionary.delete(request);
  }
}

self.addEventListener("activate", (event) => {
  event.waitUntil(dropOldCaches().then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // ?seed=S and other queries ask for the same page.
  const page = request.mode === "navigate";
  event.respondWith(
    caches
      .match(request, { ignoreSearch: page })
      .then((cached) => cached || fetch(request)),
  );
});
