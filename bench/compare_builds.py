#!/usr/bin/env python3
"""Two builds of kudrnej side by side on the Czech corpus: before and after a change.

Runs OLD and NEW interleaved (old, new, then new, old, and so on, so that a
drift of the machine's load falls on both alike), RUNS times each, in both
directions: forward with the default settings and --seed=1, reverse with -r.
First checks that the two give byte-identical output in each direction, then
prints the median throughput of each build (from wall-clock time, and from the
CPU time the process used, which shared cores disturb less) and the
difference in per cent, then the same for the best run of each (on a busy
machine the least disturbed one), with every run listed. The corpus is the one
bench/compare_sed.py uses (build/bench/corpus.txt, made from Debian packages
on first use; see bench/czech_corpus.py).

    bench/compare_builds.py /tmp/old/build/bin/kudrnej build/bin/kudrnej
    bench/compare_builds.py OLD NEW --runs 9 --args="--case=off --no-babble"
    bench/compare_builds.py OLD NEW --bench OLD_ENGINE_BENCH NEW_ENGINE_BENCH

--args adds arguments to every run of both builds (a feature's new option, for
its before-and-after figures: give both builds options they both know).
--new-args adds arguments to the runs of NEW only, for the cost of an option
that OLD does not have (bench/compare_builds.py OLD NEW --new-args=--keep-links);
the outputs are then shown as differing or not, but may differ.
--bench also times the engine alone, as the window runs it: two engine_bench
binaries (Google Benchmark, bench/engine_bench.cpp), each run RUNS times
interleaved on the 1 MB cases (MangleText with the window's defaults, and
RestoreText of chat-style text); their medians are printed the same way.
Exits with 1 when the outputs differ.
"""

import argparse
import json
import os
import resource
import shlex
import statistics
import subprocess
import sys
import time
from pathlib import Path

from czech_corpus import build_corpus

ROOT = Path(__file__).resolve().parent.parent


def run_once(command, corpus, target=os.devnull):
    """Wall-clock and CPU (user + system) seconds of one run of `command`."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(corpus, "rb") as stdin, open(target, "wb") as stdout:
        start = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=stdout, check=True)
        wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def first_difference(a, b):
    x = Path(a).read_bytes()
    y = Path(b).read_bytes()
    i = next((k for k in range(min(len(x), len(y))) if x[k] != y[k]), min(len(x), len(y)))
    return f"sizes {len(x)} and {len(y)}, first difference at byte {i}"


def interleaved(runs, commands, run):
    """Runs each of the two commands `runs` times, alternating which goes first;
    returns the two lists of results in the order of `commands`."""
    results = ([], [])
    for i in range(runs):
        order = (0, 1) if i % 2 == 0 else (1, 0)
        for k in order:
            results[k].append(run(commands[k]))
    return results


def change(old, new):
    return (new - old) / old * 100.0


def compare_kudrnej(old, new, corpus, work, runs, extra, new_extra=()):
    size = corpus.stat().st_size
    directions = [("forward", ["--seed=1"]), ("reverse", ["-r"])]
    ok = True
    print(f"corpus: {size / 1e6:.1f} MB of Czech text, {corpus}")
    print(f"old: {old}\nnew: {new}")
    if extra:
        print(f"extra arguments: {shlex.join(extra)}")
    if new_extra:
        print(f"extra arguments of new only: {shlex.join(new_extra)}")
    print(f"{runs} runs of each, interleaved; MB/s, the median and the best run "
          "(change: new against old, + is faster)")
    print(f"{'direction':10} {'':6} {'old wall':>9} {'new wall':>9} {'change':>8}   "
          f"{'old cpu':>8} {'new cpu':>8} {'change':>8}  output")
    details = []
    for name, args in directions:
        commands = ([old, *args, *extra], [new, *args, *extra, *new_extra])
        outputs = [work / f"compare.{name}.{which}.out" for which in ("old", "new")]
        for command, output in zip(commands, outputs):
            run_once(command, corpus, output)  # also brings the corpus into the cache
        same = outputs[0].read_bytes() == outputs[1].read_bytes()
        verdict = "identical" if same else "DIFFERENT: " + first_difference(*outputs)
        if new_extra:
            verdict = "outputs " + ("identical" if same else "differ") + " (new-only arguments)"
        else:
            ok = ok and same
        for output in outputs:
            output.unlink()
        timings = interleaved(runs, commands, lambda command: run_once(command, corpus))
        speeds = [[(size / wall / 1e6, size / cpu / 1e6) for wall, cpu in t] for t in timings]
        for label, pick in (("median", statistics.median), ("best", max)):
            walls = [pick(s[0] for s in build) for build in speeds]
            cpus = [pick(s[1] for s in build) for build in speeds]
            print(f"{name if label == 'median' else '':10} {label:6} {walls[0]:9.1f} "
                  f"{walls[1]:9.1f} {change(*walls):+7.1f}%   {cpus[0]:8.1f} {cpus[1]:8.1f} "
                  f"{change(*cpus):+7.1f}%  {verdict if label == 'median' else ''}")
        for which, build in zip(("old", "new"), speeds):
            details.append(f"  {name} {which} wall: " + " ".join(f"{w:.1f}" for w, _ in build)
                           + "; cpu: " + " ".join(f"{c:.1f}" for _, c in build))
    print("every run (MB/s, in run order):")
    print("\n".join(details))
    return ok


def bench_once(binary, pattern):
    """Milliseconds per run of each benchmark matching `pattern`, one repetition."""
    done = subprocess.run([binary, f"--benchmark_filter={pattern}", "--benchmark_format=json",
                           "--benchmark_min_time=0.5"],
                          capture_output=True, text=True, check=True)
    report = json.loads(done.stdout)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return {b["name"]: b["real_time"] * scale[b["time_unit"]] for b in report["benchmarks"]}


def compare_bench(old, new, runs, pattern):
    print(f"\nthe engine alone (engine_bench, {pattern}), {runs} runs of each, interleaved; "
          "ms per run, the median and the best run (change: new against old, - is faster)")
    print(f"old: {old}\nnew: {new}")
    timings = interleaved(runs, (old, new), lambda binary: bench_once(binary, pattern))
    print(f"{'benchmark':24} {'':6} {'old ms':>8} {'new ms':>8} {'change':>8}")
    for name in timings[0][0]:
        for label, pick in (("median", statistics.median), ("best", min)):
            ms = [pick(run[name] for run in build) for build in timings]
            print(f"{name if label == 'median' else '':24} {label:6} {ms[0]:8.2f} {ms[1]:8.2f} "
                  f"{change(*ms):+7.1f}%")
        for which, build in zip(("old", "new"), timings):
            print(f"  {which}: " + " ".join(f"{run[name]:.2f}" for run in build))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old", help="the kudrnej binary before the change")
    parser.add_argument("new", help="the kudrnej binary after the change")
    parser.add_argument("--runs", type=int, default=5, help="runs of each build (default 5)")
    parser.add_argument("--args", default="",
                        help="extra kudrnej arguments for every run of both builds")
    parser.add_argument("--new-args", default="",
                        help="extra kudrnej arguments for the runs of NEW only")
    parser.add_argument("--work", default=str(ROOT / "build/bench"), help="corpus and outputs")
    parser.add_argument("--bench", nargs=2, metavar=("OLD_ENGINE_BENCH", "NEW_ENGINE_BENCH"),
                        help="also time the engine alone with these engine_bench binaries")
    parser.add_argument("--bench-filter", default="^(MangleText|RestoreChat)/1000000$",
                        help="the benchmarks --bench runs (a regular expression)")
    args = parser.parse_args()
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    corpus = build_corpus(work)
    ok = compare_kudrnej(args.old, args.new, corpus, work, args.runs, shlex.split(args.args),
                         shlex.split(args.new_args))
    if args.bench:
        compare_bench(*args.bench, args.runs, args.bench_filter)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
