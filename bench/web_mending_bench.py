#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page's dictionary mode in headless Chromium: transfer, first and later mends, memory.

Prints, from one run:

1. Transferred bytes: the files the page loads before its first run (as
   served, and with gzip -9 as a host may send them), and the files of the
   dictionary mode (its module mending.js and its data, dictionary.data,
   which is gzipped already).
2. The first mend, loading included: from the tick of "Opravit češtinu
   slovníkem" and a click of the run button at once until the result is in
   the result box, with a profile of its own (nothing cached), at a phone's
   360 x 740, with the CPU slowed 4x and without; the median of LOADS runs.
   DevTools' CPU throttling slows the page's thread only, not its worker,
   where the mode runs, so the slowing is the renderer process's own: it is
   stopped (SIGSTOP) three quarters of every 20 ms and runs the rest.
3. A later mend of a 10 KB chat text, the data loaded: the median of RUNS
   runs, slowed 4x and not.
4. The tab's peak memory: the largest peak resident size (VmHWM) of
   Chromium's renderer processes after the first mend of 10 KB.

The 10 KB text is `kudrnej --seed=1` of 10 KB from the middle of the Czech
corpus (bench/czech_corpus.py, build/bench/corpus.txt).

    bench/web_mending_bench.py [--runs 9] [--loads 3]
    bench/web_mending_bench.py --vs /tmp/old/build-web/site  # and another build's, interleaved

Needs build/bin/kudrnej and build-web/site (./test builds both).
"""

import argparse
import gzip
import os
import signal
import statistics
import threading
import time
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from czech_corpus import build_corpus  # noqa: E402
from web_bench import browser, serve  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
PAGE_FILES = ("index.html", "page.css", "engine.js", "runner.js", "page.js", "worker.js",
              "icon.svg", "manifest.webmanifest")
MODE_FILES = ("mending.js", "dictionary.js", "dictionary.data")

# Ticks the box and presses the run button at once; answers the milliseconds
# until the result box holds the result.
FIRST_MEND = """
const [text, done] = arguments;
const $ = (id) => document.getElementById(id);
$('Memo1').value = text;
$('tab1').click();
const start = performance.now();
$('CheckBoxOpravit').click();
$('btnpreloz').click();
const poll = () => {
  if ($('btnpreloz').getAttribute('aria-busy') === null) {
    done({ms: performance.now() - start, message: $('message').textContent, size: $('Memo2').value.length});
  } else setTimeout(poll, 2);
};
poll();
"""

# One more run with the data loaded.
LATER_MEND = """
const [text, done] = arguments;
const $ = (id) => document.getElementById(id);
$('Memo1').value = text;
$('Memo2').value = '';
const start = performance.now();
$('btnpreloz').click();
const poll = () => {
  if ($('btnpreloz').getAttribute('aria-busy') === null) done(performance.now() - start);
  else setTimeout(poll, 1);
};
poll();
"""


def chat_text(kudrnej):
    corpus = build_corpus(ROOT / "build" / "bench").read_bytes()
    middle = corpus[len(corpus) // 2:]
    middle = middle[middle.index(b"\n") + 1:]
    czech = middle[:10_000]
    czech = czech[:czech.rindex(b"\n") + 1]
    chat = subprocess.run([kudrnej, "--seed=1"], input=czech, capture_output=True,
                          check=True).stdout
    return chat.decode("utf-8")


def renderer_pids(driver):
    """The renderer processes of the browser that this chromedriver started."""
    driver_pid = driver.service.process.pid
    pids = []
    for proc in Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            command = (proc / "cmdline").read_bytes()
        except OSError:
            continue
        if b"--type=renderer" in command and descends_from(int(proc.name), driver_pid):
            pids.append(int(proc.name))
    return pids


def renderer_peak_kb(driver):
    """The largest VmHWM among the browser's renderer processes."""
    peaks = []
    for pid in renderer_pids(driver):
        try:
            for line in Path(f"/proc/{pid}/status").read_text().splitlines():
                if line.startswith("VmHWM:"):
                    peaks.append(int(line.split()[1]))
        except OSError:
            continue
    return max(peaks, default=0)


def descends_from(pid, ancestor):
    while pid > 1:
        if pid == ancestor:
            return True
        try:
            stat = Path(f"/proc/{pid}/stat").read_text()
        except OSError:
            return False
        pid = int(stat[stat.rindex(")") + 2:].split()[1])
    return False


class Slowed:
    """The browser's renderer processes run 1/rate of the time while this is open."""

    PERIOD = 0.020

    def __init__(self, driver, rate):
        self.pids = renderer_pids(driver) if rate > 1 else []
        self.rate = rate
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.cycle, daemon=True)

    def cycle(self):
        while not self.stop.is_set():
            self.signal(signal.SIGCONT)
            time.sleep(self.PERIOD / self.rate)
            self.signal(signal.SIGSTOP)
            time.sleep(self.PERIOD * (self.rate - 1) / self.rate)
        self.signal(signal.SIGCONT)

    def signal(self, number):
        for pid in self.pids:
            try:
                os.kill(pid, number)
            except ProcessLookupError:
                pass

    def __enter__(self):
        if self.pids:
            self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        if self.pids:
            self.thread.join()
        self.signal(signal.SIGCONT)


def first_mend(origin, text, rate):
    """One first mend in a fresh profile: (milliseconds, peak KB)."""
    with tempfile.TemporaryDirectory(prefix="roz-mend-bench-") as profile:
        driver = browser(profile)
        try:
            driver.set_window_size(360, 740)
            driver.get(f"{origin}/index.html")
            WebDriverWait(driver, 30).until(
                lambda d: d.execute_script("return 'ready' in document.documentElement.dataset"))
            baseline = renderer_peak_kb(driver)
            with Slowed(driver, rate):
                answer = driver.execute_async_script(FIRST_MEND, text)
            if answer["message"]:
                sys.exit(f"the page says: {answer['message']}")
            return answer["ms"], baseline, renderer_peak_kb(driver)
        finally:
            driver.quit()


def later_mends(origin, text, runs):
    """Medians of later mends of `text`, 4x slowed and not: {rate: ms}."""
    with tempfile.TemporaryDirectory(prefix="roz-mend-bench-") as profile:
        driver = browser(profile)
        try:
            driver.get(f"{origin}/index.html")
            WebDriverWait(driver, 30).until(
                lambda d: d.execute_script("return 'ready' in document.documentElement.dataset"))
            driver.execute_async_script(FIRST_MEND, text)
            times = {1: [], 4: []}
            for _ in range(runs):
                for rate in (1, 4):  # interleaved, so that the machine's load falls on both
                    with Slowed(driver, rate):
                        times[rate].append(driver.execute_async_script(LATER_MEND, text))
            return {rate: statistics.median(t) for rate, t in times.items()}
        finally:
            driver.quit()


def sizes(site, names):
    rows = []
    for name in names:
        data = (site / name).read_bytes()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    return rows


def report(site, first, later, peaks, baselines, loads, runs):
    print(f"\n{site}")
    print(f"First mend of the 10 KB text, loading included (fresh profile, 360 x 740), "
          f"median of {loads}:")
    for rate in (4, 1):
        times = sorted(first[rate])
        print(f"  CPU {'slowed 4x' if rate == 4 else 'as it is'}: {statistics.median(times):7.0f} ms"
              f"  (fastest {times[0]:.0f}, slowest {times[-1]:.0f})")
    print(f"Later mend of the 10 KB text, median of {runs}:")
    for rate in (4, 1):
        print(f"  CPU {'slowed 4x' if rate == 4 else 'as it is'}: {later[rate]:7.1f} ms")
    print(f"Peak memory of the tab (renderer VmHWM), largest of {len(peaks)} first mends: "
          f"{max(peaks) / 1024:.0f} MB (before the mode: {max(baselines) / 1024:.0f} MB)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--loads", type=int, default=3)
    parser.add_argument("--site", type=Path, default=ROOT / "build-web" / "site")
    parser.add_argument("--vs", type=Path, metavar="SITE",
                        help="another build's site, measured interleaved with --site")
    parser.add_argument("--kudrnej", type=Path, default=ROOT / "build" / "bin" / "kudrnej")
    args = parser.parse_args()

    text = chat_text(args.kudrnej)
    print(f"Text: {len(text.encode())} bytes of chat style (kudrnej --seed=1 of the corpus)")
    sites = [args.site] + ([args.vs] if args.vs else [])
    for site in sites:
        print(f"\n{site}")
        print("Transfer: the page before its first run | the dictionary mode on its first use")
        for title, names in (("page", PAGE_FILES), ("mode", MODE_FILES)):
            rows = sizes(site, names)
            raw = sum(r[1] for r in rows)
            packed = sum(r[2] for r in rows)
            print(f"  {title}: {raw / 1000:8.1f} KB as served, {packed / 1000:8.1f} KB with gzip -9")
            for name, size, gz in rows:
                print(f"    {name:22} {size / 1000:8.1f} KB {gz / 1000:8.1f} KB gzip")

    servers = [serve(site) for site in sites]
    origins = [f"http://127.0.0.1:{httpd.server_address[1]}" for httpd in servers]
    try:
        # Interleaved, so that the machine's load falls on every site alike.
        first = [{1: [], 4: []} for _ in sites]
        peaks = [[] for _ in sites]
        baselines = [[] for _ in sites]
        for _ in range(args.loads):
            for rate in (1, 4):
                for k, origin in enumerate(origins):
                    ms, baseline, peak = first_mend(origin, text, rate)
                    first[k][rate].append(ms)
                    peaks[k].append(peak)
                    baselines[k].append(baseline)
        later = [later_mends(origin, text, args.runs) for origin in origins]
    finally:
        for httpd in servers:
            httpd.shutdown()
            httpd.server_close()
    for k, site in enumerate(sites):
        report(site, first[k], later[k], peaks[k], baselines[k], args.loads, args.runs)


if __name__ == "__main__":
    main()
