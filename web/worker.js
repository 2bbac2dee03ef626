// SPDX-License-Identifier: MIT
// Runs the engine off the page's thread, so that a long text never freezes the
// page. Messages in: {id, request} (runner.js's run) or {id, dictionary: true}
// (load the dictionary mode: its module, mending.js, and its data,
// dictionary.js). Out: {id, progress: [received, total]} while the data
// comes, then {id, ok, text}. Runs with the flag `mend` go to the mode's
// module.
"use strict";
importScripts("engine.js", "runner.js");

const engine = self.rozLoadEngine();
let mending = null; // the dictionary mode's module with its data, once asked for

function loadMending(id) {
  importScripts("mending.js", "dictionary.js");
  return self.rozLoadMending().then((loaded) =>
    self
      .rozLoadDictionary(loaded, (received, total) =>
        self.postMessage({ id, progress: [received, total] }))
      .then(() => loaded));
}

function answer(id, work) {
  Promise.resolve()
    .then(work)
    .then(
      (done) => self.postMessage({ id, ...done }),
      (error) => self.postMessage({ id, ok: false, text: String(error && error.message) }),
    );
}

self.onmessage = (event) => {
  const { id, request, dictionary } = event.data;
  if (dictionary) {
    if (!mending) {
      mending = Promise.resolve(id).then(loadMending);
      mending.catch(() => {
        mending = null; // tried again on the next request
      });
    }
    const loading = mending;
    answer(id, () => loading.then(() => ({ ok: true, text: "" })));
  } else if (request.flags & self.ROZ_FLAGS.mend) {
    answer(id, () =>
      mending
        ? mending.then((loaded) => loaded.run(request))
        : { ok: false, text: "The dictionary is not loaded" });
  } else {
    answer(id, () => engine.then((loaded) => loaded.run(request)));
  }
};
