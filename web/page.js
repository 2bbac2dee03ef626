// SPDX-License-Identifier: MIT
// The page's behaviour: the window's handlers, carried over to a web page.
//
// The controls keep the window's names (Memo1 is the source box, Memo2 the
// result box, btnpreloz the run button, CheckBox1 the three-state case box).
// Runs go to a worker (worker.js); where the browser refuses one (a page
// opened from disk), they run on the page's own thread. The dictionary mode
// ("Opravit češtinu slovníkem", Dekudrnej only) loads its data on its first
// use (dictionary.js); a service worker keeps the page for offline use.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const tabButtons = [$("tab0"), $("tab1")];
  const panel = $("panel");
  const Memo1 = $("Memo1");
  const Memo2 = $("Memo2");
  const CheckBox1 = $("CheckBox1");
  const CheckBox1Caption = $("CheckBox1Caption");
  const CheckBox2 = $("CheckBox2");
  const CheckBox2Caption = $("CheckBox2Caption");
  const CheckBox3 = $("CheckBox3");
  const CheckBox4 = $("CheckBox4");
  const CheckBoxOpravit = $("CheckBoxOpravit");
  const dictionaryProgress = $("dictionaryProgress");
  const SpinEdit1 = $("SpinEdit1");
  const SpinEdit2 = $("SpinEdit2");
  const randomRow = $("randomRow");
  const btnpreloz = $("btnpreloz");
  const message = $("message");
  const status = $("status");
  const extras = $("extras");

  // Captions that change with the direction.
  const kRunForward = "Kudrnej";
  const kRunReverse = "Dekudrnej";
  const kRunBusy = "Pracuji…";
  const kCaseForward = "ZMěNiT vElIkoSt zNakU";
  const kCaseReverse = "Změnit velikost znaků";
  const kReplaceForward = "Nahradit znaky (kv>q, š>sh, ..)";
  const kReplaceReverse = "Nahradit znaky (q>kv, sh>š, ..)";

  // The engine's opt-in extras: a check box in #extras with data-extra="name"
  // sets this bit of the run's flags when it is checked (web/binding.cpp reads
  // the same bits).
  const EXTRAS = {
    keepLinks: 1 << 4, // KeepLinks, both directions
  };

  // ?seed=S (0 to 4294967295) fixes every forward run's seed, as kudrnej's
  // --seed does; otherwise each run draws one.
  const fixedSeed = (() => {
    const text = new URLSearchParams(location.search).get("seed");
    if (text === null || !/^\+?[0-9]{1,10}$/.test(text)) return null;
    const seed = Number(text);
    return seed <= 0xffffffff ? seed : null;
  })();
  const nextSeed = () => fixedSeed ?? crypto.getRandomValues(new Uint32Array(1))[0];

  // ---- the case box: unchecked, grayed or checked ----

  let tabIndex = 0;
  let caseState = "grayed";
  let allowGrayed = true;
  // The case box's state at the last switch to the reverse tab.
  let savedCaseState = "unchecked";

  function showCaseState() {
    CheckBox1.indeterminate = caseState === "grayed";
    CheckBox1.checked = caseState === "checked";
  }

  // Setting the state the box already has does nothing; another state is
  // shown and then handled as a click would be.
  function setCaseState(state) {
    if (state === caseState) return;
    caseState = state;
    showCaseState();
    CheckBox1Click();
  }

  // A click (or the space key) has already toggled the box by the browser's
  // rules; the box takes the next state of its own cycle instead.
  CheckBox1.addEventListener("click", () => {
    caseState =
      caseState === "unchecked" ? (allowGrayed ? "grayed" : "checked")
      : caseState === "checked" ? "unchecked"
      : "checked";
    showCaseState();
    CheckBox1Click();
  });

  function setRandomCaseRowEnabled(enabled) {
    randomRow.classList.toggle("disabled", !enabled);
    for (const control of randomRow.querySelectorAll("input, button")) control.disabled = !enabled;
  }

  function CheckBox1Click() {
    if (tabIndex !== 0) return;
    setRandomCaseRowEnabled(caseState === "checked");
  }

  // ---- the direction ----

  function selectTab(index, focus) {
    if (index === tabIndex) return;
    tabIndex = index;
    tabButtons.forEach((tab, i) => {
      tab.setAttribute("aria-selected", String(i === index));
      tab.tabIndex = i === index ? 0 : -1;
    });
    panel.setAttribute("aria-labelledby", tabButtons[index].id);
    if (focus) tabButtons[index].focus();
    tabsChange();
  }

  function tabsChange() {
    if (tabIndex === 1) {
      setRunCaption(kRunReverse);
      allowGrayed = false;
      savedCaseState = caseState;
      if (caseState === "grayed") setCaseState("checked");
      CheckBox3.disabled = true;
      CheckBox4.disabled = true;
      CheckBoxOpravit.disabled = false;
      setRandomCaseRowEnabled(false);
      CheckBox1Caption.textContent = kCaseReverse;
      CheckBox2Caption.textContent = kReplaceReverse;
    } else {
      setRunCaption(kRunForward);
      allowGrayed = true;
      CheckBox3.disabled = false;
      CheckBox4.disabled = false;
      CheckBoxOpravit.disabled = true;
      setRandomCaseRowEnabled(caseState === "checked");
      CheckBox1Caption.textContent = kCaseForward;
      CheckBox2Caption.textContent = kReplaceForward;
      if (caseState === "checked" && savedCaseState === "grayed") setCaseState("grayed");
    }
  }

  tabButtons.forEach((tab, i) => {
    tab.addEventListener("click", () => selectTab(i, false));
    tab.addEventListener("keydown", (event) => {
      const keys = { ArrowLeft: i - 1, ArrowRight: i + 1, Home: 0, End: tabButtons.length - 1 };
      if (!(event.key in keys)) return;
      event.preventDefault();
      const n = tabButtons.length;
      selectTab(((keys[event.key] % n) + n) % n, true);
    });
  });

  // ---- the number fields: any text, read as the window reads it ----

  // Typing takes what the window's field takes (digits, signs, decimal
  // separators); pasting takes anything, which then reads as 0.
  for (const field of [SpinEdit1, SpinEdit2]) {
    field.addEventListener("beforeinput", (event) => {
      if (event.inputType === "insertText" && event.data && !/^[0-9+\-.,]*$/.test(event.data)) {
        event.preventDefault();
      }
    });
    field.addEventListener("keydown", (event) => {
      const step = { ArrowUp: 1, ArrowDown: -1 }[event.key];
      if (step === undefined) return;
      event.preventDefault();
      stepField(field, step);
    });
  }
  for (const button of document.querySelectorAll("button.step")) {
    button.addEventListener("click", () => stepField($(button.dataset.field), Number(button.dataset.step)));
  }

  // One step from the field's value, wrapping around at the 32-bit limits as the window does.
  function stepField(field, step) {
    if (!engine || field.disabled) return;
    field.value = String((engine.readInteger(field.value) + step) | 0);
  }

  // ---- runs ----

  let engine = null; // on this thread: number fields, and runs where there is no worker
  let worker = null;
  let running = false;
  let lastRun = 0;
  const pending = new Map(); // id -> {done, progress}
  let markReady;
  const ready = new Promise((resolve) => { markReady = resolve; });

  function setRunCaption(caption) {
    btnpreloz.dataset.caption = caption;
    if (!running) btnpreloz.textContent = caption;
  }

  // The window shows an error's message with a full stop after it when it ends
  // in a character above the full stop.
  function showError(text) {
    message.textContent = text !== "" && text.charCodeAt(text.length - 1) > 0x2e ? text + "." : text;
  }

  function clearMessages() {
    message.textContent = "";
    status.textContent = "";
  }

  function flags() {
    const on = (box) => box.checked && !box.disabled;
    let bits = 0;
    if (on(CheckBox2)) bits |= ROZ_FLAGS.replaceCharacters;
    if (on(CheckBox3)) bits |= ROZ_FLAGS.appendSmiley;
    if (on(CheckBox4)) bits |= ROZ_FLAGS.appendBabble;
    if (tabIndex === 1 && caseState !== "unchecked") bits |= ROZ_FLAGS.lowerCaseFirst;
    if (on(CheckBoxOpravit)) bits |= ROZ_FLAGS.mend;
    for (const box of extras.querySelectorAll("input[data-extra]")) {
      if (on(box)) bits |= EXTRAS[box.dataset.extra] ?? 0;
    }
    return bits;
  }

  // The settings read from the controls at the start of the run.
  function request(text) {
    return {
      direction: tabIndex,
      text,
      caseMode: { unchecked: 0, grayed: 1, checked: 2 }[caseState],
      range: SpinEdit1.value,
      modulus: SpinEdit2.value,
      flags: flags(),
      seed: tabIndex === 0 ? nextSeed() : 0,
    };
  }

  function startWorker() {
    try {
      worker = new Worker("worker.js");
    } catch {
      worker = null; // a page opened from disk: runs stay on this thread
      return;
    }
    worker.onmessage = (event) => {
      const { id, ok, text, progress } = event.data;
      const job = pending.get(id);
      if (!job) return;
      if (progress) {
        job.progress?.(...progress);
        return;
      }
      pending.delete(id);
      job.done({ ok, text });
    };
    worker.onerror = (event) => {
      event.preventDefault();
      // The worker did not load or stopped: its runs and all that follow
      // run here.
      worker = null;
      const waiting = [...pending.values()];
      pending.clear();
      for (const job of waiting) job.done(null);
    };
  }

  function runHere(req) {
    try {
      return engine.run(req);
    } catch (error) {
      return { ok: false, text: String(error && error.message) };
    }
  }

  function runSomewhere(req) {
    if (!worker) return Promise.resolve(runHere(req));
    const id = ++lastRun;
    return new Promise((resolve) => {
      pending.set(id, { done: (answer) => resolve(answer ?? runHere(req)) });
      worker.postMessage({ id, request: req });
    });
  }

  // ---- the dictionary mode's data, loaded on its first use ----

  let dictionary = null; // the load under way or done; null before it and after a failure

  function ensureDictionary() {
    if (!dictionary) {
      dictionary = loadDictionary().catch((error) => {
        dictionary = null;
        throw error;
      });
    }
    return dictionary;
  }

  const megabytes = (bytes) => (bytes / 1e6).toLocaleString("cs", { maximumFractionDigits: 1 });

  function showLoading(received, total) {
    dictionaryProgress.hidden = false;
    if (total > 0) {
      dictionaryProgress.max = total;
      dictionaryProgress.value = received;
      status.textContent = `Stahuji slovník… ${megabytes(received)} z ${megabytes(total)} MB`;
    } else {
      dictionaryProgress.removeAttribute("value");
      status.textContent = `Stahuji slovník… ${megabytes(received)} MB`;
    }
  }

  async function loadDictionary() {
    await ready;
    showLoading(0, 0);
    try {
      // The mode lives in the worker; a page opened from disk has none (and
      // may fetch nothing).
      if (!worker) throw new Error("stránka není načtená ze serveru");
      const answer = await new Promise((resolve) => {
        const id = ++lastRun;
        pending.set(id, { done: resolve, progress: showLoading });
        worker.postMessage({ id, dictionary: true });
      });
      if (!answer || !answer.ok) throw new Error(answer ? answer.text : "");
      status.textContent = "Slovník je připravený.";
      document.documentElement.dataset.dictionary = "ready"; // for tests and benchmarks
    } finally {
      dictionaryProgress.hidden = true;
    }
  }

  // Both texts stay as they are; the box is unticked, so that a run gives
  // what it gives without the mode.
  function dictionaryFailed(error) {
    CheckBoxOpravit.checked = false;
    status.textContent = "";
    const reason = error && error.message ? ` (${error.message})` : "";
    message.textContent =
      `Slovník pro opravu češtiny se nepodařilo načíst${reason}. ` +
      "Texty zůstaly beze změny; zkuste to znovu, až bude stránka dostupná ze sítě.";
  }

  CheckBoxOpravit.addEventListener("change", () => {
    if (!CheckBoxOpravit.checked) return;
    clearMessages();
    ensureDictionary().catch(dictionaryFailed);
  });

  async function btnprelozClick() {
    if (running || !engine) return;
    const source = Memo1.value;
    if (source === "") return;
    clearMessages();
    const req = request(source);
    running = true;
    btnpreloz.textContent = kRunBusy;
    btnpreloz.setAttribute("aria-busy", "true");
    Memo2.setAttribute("aria-busy", "true");
    try {
      if (req.flags & ROZ_FLAGS.mend) {
        try {
          await ensureDictionary();
        } catch (error) {
          dictionaryFailed(error);
          return;
        }
      }
      const answer = await runSomewhere(req);
      if (!answer.ok) {
        showError(answer.text); // the result box keeps its text
      } else {
        if (answer.text !== Memo2.value) Memo2.value = answer.text;
        showResult();
      }
    } finally {
      running = false;
      btnpreloz.textContent = btnpreloz.dataset.caption;
      btnpreloz.removeAttribute("aria-busy");
      Memo2.removeAttribute("aria-busy");
    }
  }
  btnpreloz.addEventListener("click", btnprelozClick);

  // On a phone the result lies below the fold: it is scrolled into view.
  function showResult() {
    const box = Memo2.closest("section").getBoundingClientRect();
    if (box.top >= 0 && box.bottom <= window.innerHeight) return;
    const still = matchMedia("(prefers-reduced-motion: reduce)").matches;
    Memo2.closest("section").scrollIntoView({ block: "nearest", behavior: still ? "auto" : "smooth" });
  }

  // ---- clear, move and copy ----

  // Changes the source box as an edit, so that the browser's undo takes it back.
  function setSourceAsEdit(text) {
    if (Memo1.value === text) return;
    const back = document.activeElement;
    Memo1.focus();
    Memo1.select();
    let done = false;
    if (text.length <= 1 << 20) {
      done = document.execCommand(text === "" ? "delete" : "insertText", false, text);
    }
    if (!done || Memo1.value !== text) Memo1.value = text;
    Memo1.setSelectionRange(0, 0);
    if (back instanceof HTMLElement) back.focus();
  }

  $("Button1").addEventListener("click", () => {
    clearMessages();
    setSourceAsEdit("");
    Memo2.value = "";
  });

  $("Button4").addEventListener("click", () => {
    clearMessages();
    setSourceAsEdit(Memo2.value);
  });

  // Copies the box's selection, or its whole text when nothing is selected.
  async function copyFrom(box) {
    clearMessages();
    const start = box.selectionStart;
    const end = box.selectionEnd;
    const text = start !== end ? box.value.slice(start, end) : box.value;
    if (text === "") return;
    try {
      await navigator.clipboard.writeText(text);
      status.textContent = "Zkopírováno.";
    } catch {
      box.focus();
      if (start !== end) box.setSelectionRange(start, end);
      else box.select();
      message.textContent = "Prohlížeč nedovolil zápis do schránky. Text je vybraný: zkopírujte ho sami (Ctrl+C).";
    }
  }
  $("Button2").addEventListener("click", () => copyFrom(Memo1));
  $("Button3").addEventListener("click", () => copyFrom(Memo2));

  // ---- start ----

  for (const box of extras.querySelectorAll("input[data-extra]")) box.checked = false;
  extras.hidden = extras.querySelector("input") === null;
  btnpreloz.dataset.caption = kRunForward;
  showCaseState();
  rozLoadEngine().then(
    (loaded) => {
      engine = loaded;
      btnpreloz.disabled = false;
      performance.mark("roz-ready"); // the first run can start from here
      document.documentElement.dataset.ready = "";
      // Started once the page is ready, so that it does not slow the start
      // down; a run before it has loaded waits for it in its queue.
      startWorker();
      markReady();
      // Offline use: not from disk, where browsers refuse service workers.
      if ("serviceWorker" in navigator && location.protocol !== "file:") {
        navigator.serviceWorker.register("service-worker.js").catch(() => {});
      }
    },
    (error) => showError(`Program se nenačetl: ${error && error.message}`),
  );
})();
