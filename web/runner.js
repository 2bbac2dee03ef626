// SPDX-License-Identifier: MIT
// The engine's runs for the page and its worker, over the functions that
// web/binding.cpp exports. engine.js (loaded before this file) defines
// createRozEngine and rozEngineWasm, the module as base64; mending.js the
// same for the dictionary mode's module.
//
//   const engine = await rozLoadEngine();
//   engine.run({direction: 0, text: "ahoj", caseMode: 1, range: "4", modulus: "2",
//               flags: 7, seed: 7})  // -> {ok: true, text: "..."}
"use strict";

// The bits of roz_forward's and roz_reverse's flags.
self.ROZ_FLAGS = Object.freeze({
  replaceCharacters: 1 << 0,
  appendSmiley: 1 << 1,
  appendBabble: 1 << 2,
  lowerCaseFirst: 1 << 3,
  mend: 1 << 5, // reverse run: the dictionary mode, once loadDictionary has run
});

self.rozLoadEngine = function rozLoadEngine() {
  return self.createRozEngine({ wasmBinary: fromBase64(self.rozEngineWasm) }).then(
    (module) => new RozEngine(module));
};

// The dictionary mode's module (mending.js, loaded after this file): the
// engine with loadDictionary and the flag `mend`.
self.rozLoadMending = function rozLoadMending() {
  return self.createRozMending({ wasmBinary: fromBase64(self.rozMendingWasm) }).then(
    (module) => new RozEngine(module));
};

function fromBase64(base64) {
  if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(base64);
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

class RozEngine {
  constructor(module) {
    this.module = module;
    this.encoder = new TextEncoder();
    this.decoder = new TextDecoder();
    this.utf16 = new TextDecoder("utf-16le");
  }

  // Copies `text` into the module's memory as UTF-8: [pointer, bytes].
  put(text) {
    const m = this.module;
    const room = text.length * 3;
    const pointer = m._roz_alloc(room);
    const { written } = this.encoder.encodeInto(text, m.HEAPU8.subarray(pointer, pointer + room));
    return [pointer, written];
  }

  // The text read as the window's number fields read theirs.
  readInteger(text) {
    const [pointer, size] = this.put(text);
    try {
      return this.module._roz_read_integer(pointer, size);
    } finally {
      this.module._roz_free(pointer);
    }
  }

  // Hands the dictionary mode's module its data file, `size` bytes that
  // `fill` writes with put(chunk, offset) straight into the module's memory,
  // where the module keeps them (no second copy of tens of megabytes).
  // Throws an Error with the module's message when it is not the data file.
  async loadDictionary(size, fill) {
    const m = this.module;
    const pointer = m._roz_alloc(size);
    try {
      // HEAPU8 is read for each chunk: nothing allocates meanwhile, but it is
      // the view of the memory as it is now.
      await fill((chunk, at) => m.HEAPU8.set(chunk, pointer + at));
    } catch (error) {
      m._roz_free(pointer);
      throw error;
    }
    // The module takes the memory over, and frees it when it fails.
    if (m._roz_dictionary_load(pointer, size) !== 0) throw new Error(this.answer());
  }

  // One run: direction 0 forward (with `seed`), 1 reverse. range and modulus
  // are the number fields' texts. Gives {ok, text}: the result, or the
  // message of the error that ended the run.
  run(request) {
    const m = this.module;
    const range = this.readInteger(request.range);
    const modulus = this.readInteger(request.modulus);
    const [pointer, size] = this.put(request.text);
    let status;
    try {
      status =
        request.direction === 0
          ? m._roz_forward(pointer, size, request.caseMode, range, modulus, request.flags,
                           request.seed >>> 0)
          : m._roz_reverse(pointer, size, request.flags);
    } finally {
      m._roz_free(pointer);
    }
    return { ok: status === 0, text: this.answer() };
  }

  // The last answer as a string: from UTF-16 where the module can make it
  // (a browser decodes that several times faster), else from UTF-8.
  answer() {
    const m = this.module;
    const utf16 = m._roz_result_utf16();
    if (utf16 !== 0) {
      const units = m._roz_result_utf16_size();
      return this.utf16.decode(m.HEAPU8.subarray(utf16, utf16 + 2 * units));
    }
    const data = m._roz_result_data();
    return this.decoder.decode(m.HEAPU8.subarray(data, data + m._roz_result_size()));
  }
}
