// SPDX-License-Identifier: MIT
// The dictionary mode's data for an engine (runner.js): dictionary.data, made
// by the build (web/make_data.py), fetched on the first use of the mode, kept
// in the browser's cache storage so that it is fetched once, decompressed and
// handed to the module.
//
//   await rozLoadDictionary(engine, (received, total) => show(received / total));
//   engine.run({direction: 1, text: "nerešil yohn", flags: ROZ_FLAGS.mend, ...})
"use strict";

// The data file's address; make_site.py puts the hash of its bytes after
// "v=", so that a new file gets an address, and a cache entry, of its own.
self.ROZ_DICTIONARY_URL = "dictionary.data?v=@ROZ_DATA_VERSION@";
// The cache the data is kept in; the service worker drops older entries.
self.ROZ_DICTIONARY_CACHE = "rozedazoz-dictionary";

self.rozLoadDictionary = async function rozLoadDictionary(engine, progress) {
  const file = await fetchDictionary(progress);
  // As make_data.py writes it the file is gzipped; a server may have taken
  // that off on the way, which leaves the data itself.
  if (file.length < 18 || file[0] !== 0x1f || file[1] !== 0x8b) {
    await engine.loadDictionary(file.length, async (put) => put(file, 0));
    return;
  }
  // gzip ends with the size of what it holds (below 4 GB).
  const size = new DataView(file.buffer, file.byteOffset).getUint32(file.length - 4, true);
  await engine.loadDictionary(size, async (put) => {
    const stream = new Blob([file]).stream().pipeThrough(new DecompressionStream("gzip"));
    const reader = stream.getReader();
    let at = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (at + value.length > size) throw new Error("the data file is damaged");
      put(value, at);
      at += value.length;
    }
    if (at !== size) throw new Error("the data file is damaged");
  });
};

// The cache storage, where the browser offers it (not to a page from disk).
async function dictionaryCache() {
  try {
    return self.caches ? await self.caches.open(self.ROZ_DICTIONARY_CACHE) : null;
  } catch {
    return null;
  }
}

async function fetchDictionary(progress) {
  const cache = await dictionaryCache();
  const url = new URL(self.ROZ_DICTIONARY_URL, self.location.href).href;
  const cached = cache && (await cache.match(url));
  const response = cached || (await fetch(url));
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  // Content-Length counts the bytes as sent; a server that gzips the file
  // itself sends more bytes than it says, so the share stops at the total.
  const total = response.headers.get("Content-Encoding")
    ? 0
    : Number(response.headers.get("Content-Length")) || 0;
  const chunks = [];
  let received = 0;
  const reader = response.clone().body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    received += value.length;
    progress(Math.min(received, total || received), total);
  }
  if (!cached && cache) {
    try {
      await cache.put(url, response);
    } catch {
      // No room to keep it: the next visit fetches it again.
    }
  }
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}
