#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page's engine in headless Chromium against native kudrnej, and the page's size and start.

Prints three figures, measured side by side in one run:

1. Throughput on the Czech corpus (at least 10 MB, bench/czech_corpus.py),
   both directions: forward with the window's defaults and seed 1, reverse
   (-r) on the forward result. Native is build/bin/kudrnej on one thread
   (--threads=1, as the page's engine runs on one), reading the corpus from a
   file and writing the result to one. WebAssembly is timed twice in
   Chromium: the engine alone (the text already in the module's memory), and
   a whole run as the page makes it (runner.js: the JavaScript string to
   UTF-8, the run, the result back to a string). The runs of both alternate,
   so that a change in the machine's load falls on both alike; each figure is
   the best of RUNS runs. The outputs of both must be the same bytes. Then
   the stages of a whole run, each timed alone (the best of RUNS).
2. The page's transfer size: every file of build-web/site, gzip -9.
3. Time from navigation to the first possible run (the page's "roz-ready"
   mark, set when the run button is enabled), served from loopback with the
   browser's cache off, and opened from disk; the median of LOADS loads.

    bench/web_bench.py [--runs 5] [--loads 9]

Needs build/bin/kudrnej and build-web/site (./test builds both; the corpus
is made on first use in build/bench/).
"""

import argparse
import functools
import gzip
import hashlib
import http.server
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, str(Path(__file__).resolve().parent))
from czech_corpus import build_corpus  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
MB = 1000 * 1000

# The window's defaults: alternating case, every box ticked; the reverse tab
# with the case box checked (lower-case first) and the rules on.
FORWARD = {"direction": 0, "caseMode": 1, "range": "4", "modulus": "2", "flags": 7, "seed": 1}
REVERSE = {"direction": 1, "caseMode": 2, "range": "4", "modulus": "2", "flags": 9, "seed": 0}

# Loaded once into the page: the engine (the page's own runner.js) and the corpus.
SET_UP = """
const [corpus, done] = arguments;
rozLoadEngine().then(engine => {
  window.bench = {engine, texts: {0: corpus}};
  done("ok");
}, e => done(String(e)));
"""

# One run of each kind: the whole run as the page makes it (UTF-8 in, the
# run, the result back to a string), then the engine alone on the text
# already in the module's memory. The forward result is kept as the reverse
# run's text.
TIME_ONE = """
const [request, done] = arguments;
const {engine, texts} = window.bench;
const m = engine.module;
const text = texts[request.direction];
let start = performance.now();
const answer = engine.run({...request, text});
const whole = (performance.now() - start) / 1000;
if (!answer.ok) { done({error: answer.text}); return; }
if (request.direction === 0) texts[1] = answer.text; else texts[2] = answer.text;
const [pointer, size] = engine.put(text);
start = performance.now();
if (request.direction === 0) m._roz_forward(pointer, size, request.caseMode, 4, 2, request.flags, request.seed);
else m._roz_reverse(pointer, size, request.flags);
const alone = (performance.now() - start) / 1000;
m._roz_free(pointer);
done({whole, alone});
"""

# The stages of a whole run, each timed alone: the string to UTF-8 in the
# module's memory (put), the engine, the result widened to UTF-16 in the
# module, and the browser's decoder making the string of it; the last for
# comparison, the browser's UTF-8 decoder on the result instead.
STAGES = """
const [request, done] = arguments;
const {engine, texts} = window.bench;
const m = engine.module;
const marks = [performance.now()];
const mark = () => marks.push(performance.now());
const [pointer, size] = engine.put(texts[request.direction]); mark();
if (request.direction === 0) m._roz_forward(pointer, size, request.caseMode, 4, 2, request.flags, request.seed);
else m._roz_reverse(pointer, size, request.flags);
mark();
m._roz_free(pointer);
const units = m._roz_result_utf16(); mark();
engine.utf16.decode(m.HEAPU8.subarray(units, units + 2 * m._roz_result_utf16_size())); mark();
const data = m._roz_result_data();
engine.decoder.decode(m.HEAPU8.subarray(data, data + m._roz_result_size())); mark();
done(marks.slice(1).map((at, k) => (at - marks[k]) / 1000));
"""
STAGE_NAMES = ("to UTF-8", "engine", "to UTF-16", "UTF-16 decoder", "UTF-8 decoder instead")

HASHES = """
const done = arguments[0];
const sha = async (text) => [...new Uint8Array(await crypto.subtle.digest(
    "SHA-256", new TextEncoder().encode(text)))].map(b => b.toString(16).padStart(2, "0")).join("");
Promise.all([sha(window.bench.texts[1]), sha(window.bench.texts[2])]).then(done);
"""


def native_once(kudrnej, source, target, options):
    with open(source, "rb") as stdin, open(target, "wb") as stdout:
        start = time.perf_counter()
        subprocess.run([kudrnej, *options], stdin=stdin, stdout=stdout, check=True)
        return time.perf_counter() - start


def serve(site):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=str(site))
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                 f"--user-data-dir={profile}", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update"):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(600)
    return driver


def ready_ms(driver, url):
    driver.get("about:blank")
    driver.get(url)
    WebDriverWait(driver, 30).until(
        lambda d: d.execute_script("return 'ready' in document.documentElement.dataset"))
    return driver.execute_script(
        "return performance.getEntriesByName('roz-ready')[0].startTime")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--loads", type=int, default=9)
    parser.add_argument("--kudrnej", type=Path, default=ROOT / "build/bin/kudrnej")
    parser.add_argument("--site", type=Path, default=ROOT / "build-web/site")
    args = parser.parse_args()

    work = ROOT / "build/bench"
    corpus = build_corpus(work)
    size = corpus.stat().st_size
    chat_file = work / "web_chat.txt"
    plain_file = work / "web_plain.txt"

    httpd = serve(args.site)
    origin = f"http://127.0.0.1:{httpd.server_address[1]}"
    best = {}

    def keep(name, seconds):
        best[name] = min(best.get(name, float("inf")), seconds)

    with tempfile.TemporaryDirectory(prefix="roz-web-bench-") as profile:
        driver = browser(profile)
        try:
            driver.get(f"{origin}/index.html")
            WebDriverWait(driver, 30).until(
                lambda d: d.execute_script("return 'ready' in document.documentElement.dataset"))
            loaded = driver.execute_async_script(SET_UP, corpus.read_text(encoding="utf-8"))
            assert loaded == "ok", loaded
            # Interleaved, so that a change in the machine's load falls on both alike.
            for _ in range(args.runs):
                keep("native forward", native_once(args.kudrnej, corpus, chat_file, ["--seed=1", "--threads=1"]))
                web = driver.execute_async_script(TIME_ONE, FORWARD)
                if "error" in web:
                    sys.exit(f"web_bench: the run in the browser failed: {web['error']}")
                keep("whole forward", web["whole"])
                keep("alone forward", web["alone"])
                keep("native reverse", native_once(args.kudrnej, chat_file, plain_file, ["-r", "--threads=1"]))
                web = driver.execute_async_script(TIME_ONE, REVERSE)
                keep("whole reverse", web["whole"])
                keep("alone reverse", web["alone"])
                for direction, request in (("forward", FORWARD), ("reverse", REVERSE)):
                    for stage, seconds in zip(STAGE_NAMES, driver.execute_async_script(STAGES, request)):
                        keep(f"{stage} {direction}", seconds)
            hashes = driver.execute_async_script(HASHES)
            driver.execute_cdp_cmd("Network.enable", {})
            driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            served = [ready_ms(driver, f"{origin}/index.html") for _ in range(args.loads)]
            disk_url = (args.site.resolve() / "index.html").as_uri()
            disk = [ready_ms(driver, disk_url) for _ in range(args.loads)]
        finally:
            driver.quit()
            httpd.shutdown()
    chat_size = chat_file.stat().st_size

    same = hashes == [hashlib.sha256(chat_file.read_bytes()).hexdigest(),
                      hashlib.sha256(plain_file.read_bytes()).hexdigest()]

    print(f"Corpus: {corpus} ({size / MB:.1f} MB; forward result {chat_size / MB:.1f} MB)")
    print(f"Outputs of WebAssembly and native: {'identical' if same else 'DIFFERENT'}")
    print()
    print(f"Throughput, best of {args.runs} runs:  native kudrnej --threads=1 | WebAssembly: "
          "engine alone"
          " (share of native) | a whole run as the page makes it (share)")
    for name, bytes_in in (("forward", size), ("reverse", chat_size)):
        native, alone, whole = (best[f"{kind} {name}"] for kind in ("native", "alone", "whole"))
        rate = lambda seconds: bytes_in / MB / seconds  # noqa: E731
        print(f"  {name:<8} {rate(native):6.1f} MB/s | {rate(alone):6.1f} MB/s"
              f" ({native / alone * 100:3.0f} %) | {rate(whole):6.1f} MB/s"
              f" ({native / whole * 100:3.0f} %)")
    print()
    print(f"Stages of a whole run in ms, each the best of {args.runs}: "
          + " | ".join(STAGE_NAMES))
    for name in ("forward", "reverse"):
        print(f"  {name:<8} " + " | ".join(f"{best[f'{stage} {name}'] * 1000:5.1f}"
                                            for stage in STAGE_NAMES))
    print()
    files = sorted(p for p in args.site.iterdir() if p.is_file())
    raw = sum(p.stat().st_size for p in files)
    packed = sum(len(gzip.compress(p.read_bytes(), 9)) for p in files)
    print(f"Transfer size of the page ({len(files)} files): {raw / 1000:.0f} KB, "
          f"{packed / 1000:.0f} KB with gzip -9")
    for p in files:
        print(f"  {p.name:<12} {p.stat().st_size / 1000:7.1f} KB  "
              f"{len(gzip.compress(p.read_bytes(), 9)) / 1000:6.1f} KB gzip")
    print()
    print(f"Navigation to the first possible run, median of {args.loads} loads:")
    print(f"  served from 127.0.0.1, no cache  {statistics.median(served):6.0f} ms"
          f"  (fastest {min(served):.0f}, slowest {max(served):.0f})")
    print(f"  opened from disk                 {statistics.median(disk):6.0f} ms"
          f"  (fastest {min(disk):.0f}, slowest {max(disk):.0f})")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
