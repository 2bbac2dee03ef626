// SPDX-License-Identifier: MIT
// Runs the engine off the page's thread, so that a long text never freezes the
// page. Messages: {id, request} in (runner.js's run), {id, ok, text} out.
"use strict";
importScripts("engine.js", "runner.js");

const engine = self.rozLoadEngine();

self.onmessage = (event) => {
  const { id, request } = event.data;
  engine
    .then((loaded) => loaded.run(request))
    .then(
      (answer) => self.postMessage({ id, ...answer }),
      (error) => self.postMessage({ id, ok: false, text: String(error && error.message) }),
    );
};
