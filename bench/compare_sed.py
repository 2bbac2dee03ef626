#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kudrnej against the equivalent GNU sed script, on real Czech text.

Builds a Czech corpus of at least 10 MB from Debian packages (manual pages,
fortunes and the help of aptitude, LibreOffice, LilyPond and GIMP, fetched
with `apt-get download` and unpacked into the work folder, never installed),
writes the sed script that does what each direction's rule table does, checks
that sed and kudrnej give byte-identical output, and prints the throughputs of
sed, of kudrnej on one thread (--threads=1) and of kudrnej on every core,
side by side: the runs interleaved, five of each, the medians. Then the
speed-up of every core over one thread on 100 MB, the peak resident memory of
kudrnej on 1 GiB of input (on one thread and on every core), and its
throughput at 1, 10 and 100 MB. The load average of the machine is printed at
the start and the end, as the figures depend on it. Needs python3, GNU sed,
apt-get and dpkg-deb, and GNU time (package time) for the memory figure.

    bench/compare_sed.py                  # kudrnej from build/bin, work in build/bench
    bench/compare_sed.py --skip-memory    # without the 1 GiB runs
    bench/compare_sed.py --skip-sed --skip-scaling --skip-memory  # one thread against every core
    bench/compare_sed.py --threads=2      # two threads in place of every core
    bench/compare_sed.py --skip-sed --skip-scaling --skip-memory --vs OTHER/kudrnej  # two builds
    bench/compare_sed.py --reverse-text=plain  # reverse on the plain Czech corpus

The reverse run's input is what it is made for, chat-style text: Kudrnej's
own output of the corpus (kudrnej --seed=1, the default settings: the letter
swaps, alternating case, one smiley and phrase at the end), made once and
kept as chat.txt beside the corpus; --reverse-text=plain runs it on the plain
Czech corpus instead, as before. The reverse figures of the speed-up, the
scaling and the memory runs use the same text.

The sed scripts: forward, every row whose Chance is 0 or 1, in table order, as
s/PATTERN/REPLACEMENT/gI, against kudrnej --case=off --no-smiley --no-babble
with a seed under which no chance row fires; reverse, s/.*/\\L&/ to lower-case
each line, then every row, against kudrnej -r. The corpus keeps only lines
whose cased letters are all among the 66 case pairs of the engine, so that
sed's case folding (C.UTF-8) and the engine's agree on it.
"""

import argparse
import os
import re
import resource
import shlex
import subprocess
import sys
import time
from pathlib import Path

from czech_corpus import build_corpus

ROOT = Path(__file__).resolve().parent.parent
SED_ENV = dict(os.environ, LC_ALL="C.UTF-8")


# --- sed scripts --------------------------------------------------------------

def rows(name):
    """(pattern, replacement, chance) of each row in vocabulary/NAME_rows.cpp."""
    found = []
    literal = re.compile(r'"((?:[^"\\]|\\.)*)"')
    for line in (ROOT / "vocabulary" / f"{name}_rows.cpp").read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if not line.startswith('{"'):
            continue
        strings = literal.findall(line)
        chance = int(re.search(r'",\s*(\d+)\s*\}', line).group(1))
        if any("\\" in s for s in strings[:2]):
            sys.exit(f"escapes in a row are not handled: {line}")
        found.append((strings[0], strings[1], chance))
    return found


def sed_pattern(text):
    return re.sub(r"([\\/.*\[\]^$])", r"\\\1", text)


def sed_replacement(text):
    return re.sub(r"([\\/&])", r"\\\1", text)


def sed_script(name, lower_first, chance_rows):
    lines = ["s/.*/\\L&/"] if lower_first else []
    for pattern, replacement, chance in rows(name):
        if chance >= 2 and not chance_rows:
            continue
        lines.append(f"s/{sed_pattern(pattern)}/{sed_replacement(replacement)}/gI")
    return "\n".join(lines) + "\n"


# --- runs -----------------------------------------------------------------

def timed(command, source, target):
    with open(source, "rb") as stdin, open(target, "wb") as stdout:
        start = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=stdout, check=True, env=SED_ENV)
        return time.perf_counter() - start


def timed_with_cpu(command, source, target):
    """The wall-clock time of one run and the processor time it used (user
    and system, all threads): on a busy machine the first says little about
    what threads gain, the second still tells what they cost."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    elapsed = timed(command, source, target)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return elapsed, cpu


def best_of(runs, command, source, target):
    return min(timed(command, source, target) for _ in range(runs))


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def interleaved(runs, commands, source, targets):
    """Runs each command `runs` times, taking turns, and returns the median
    time of each: a machine that gets busier or quieter meanwhile weighs on
    all of them alike."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            times[i].append(timed(command, source, targets[i]))
    return [median(t) for t in times]


THREADS = None  # --threads: the threads of the runs on many


def cores():
    """The threads of the runs on many: every core the script may run on,
    unless --threads says otherwise."""
    return THREADS or len(os.sched_getaffinity(0))


def load_average():
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.2f} {five:.2f} {fifteen:.2f} on {os.cpu_count()} cores"


def first_difference(a, b):
    x = Path(a).read_bytes()
    y = Path(b).read_bytes()
    i = next((k for k in range(min(len(x), len(y))) if x[k] != y[k]), min(len(x), len(y)))
    line = x.count(b"\n", 0, i) + 1
    return f"sizes {len(x)} and {len(y)}, first difference at byte {i} (line {line})"


def quiet_seed(kudrnej, forward_args, script, work):
    """A seed under which no chance row fires: one whose run leaves every chance
    row's pattern, each on a line of its own, as sed leaves it."""
    probe = "\n".join(p for p, _, c in rows("forward") if c >= 2) + "\n"
    expected = subprocess.run(["sed", "-f", script], input=probe.encode(), capture_output=True,
                              check=True, env=SED_ENV).stdout
    for seed in range(1000):
        out = subprocess.run([kudrnej, *forward_args, f"--seed={seed}"], input=probe.encode(),
                             capture_output=True, check=True).stdout
        if out == expected:
            return seed
    sys.exit("no seed leaves the chance rows quiet")


def chat_text(kudrnej, corpus, work):
    """Kudrnej's own output of the corpus, with the default settings and a
    fixed seed, made once."""
    chat = work / "chat.txt"
    if not chat.exists() or chat.stat().st_mtime < corpus.stat().st_mtime:
        with open(corpus, "rb") as stdin, open(chat, "wb") as stdout:
            subprocess.run([kudrnej, "--seed=1"], stdin=stdin, stdout=stdout, check=True)
    return chat


def compare(kudrnej, corpus, reverse_input, work, runs):
    forward_script = work / "forward.sed"
    reverse_script = work / "reverse.sed"
    forward_script.write_text(sed_script("forward", False, False), encoding="utf-8")
    reverse_script.write_text(sed_script("reverse", True, True), encoding="utf-8")
    forward_args = ["--case=off", "--no-smiley", "--no-babble"]
    seed = quiet_seed(kudrnej, forward_args, forward_script, work)
    every = f"--threads={cores()}"
    directions = [
        ("forward", ["sed", "-f", str(forward_script)], [kudrnej, *forward_args, f"--seed={seed}"],
         corpus),
        ("reverse", ["sed", "-f", str(reverse_script)], [kudrnej, "-r"], reverse_input),
    ]
    ok = True
    print(f"forward: {corpus.stat().st_size / 1e6:.1f} MB of Czech text, {corpus}")
    print(f"reverse: {reverse_input.stat().st_size / 1e6:.1f} MB, {reverse_input}")
    print(f"{runs} runs of each, interleaved; MB/s of the median run; ratio: kudrnej against sed")
    print(f"{'direction':10} {'sed':>8} {'1 thread':>9} {'ratio':>7} {f'{cores()} threads':>10} "
          f"{'ratio':>7}  output")
    for name, sed, ours, source in directions:
        size = source.stat().st_size
        commands = [sed, [*ours, "--threads=1"], [*ours, every]]
        targets = [work / f"{name}.{which}.out" for which in ("sed", "one", "every")]
        sed_time, one_time, every_time = interleaved(runs, commands, source, targets)
        expected = targets[0].read_bytes()
        verdicts = []
        for target in targets[1:]:
            if target.read_bytes() != expected:
                verdicts.append("DIFFERENT: " + first_difference(targets[0], target))
        ok = ok and not verdicts
        verdict = "; ".join(verdicts) or "identical"
        print(f"{name:10} {size / sed_time / 1e6:8.2f} {size / one_time / 1e6:9.1f} "
              f"{sed_time / one_time:7.1f} {size / every_time / 1e6:10.1f} "
              f"{sed_time / every_time:7.1f}  {verdict}")
    print(f"commands: {' '.join(directions[0][1])} / {' '.join(directions[0][2])} --threads=1 or "
          f"{every}; {' '.join(directions[1][1])} / {' '.join(directions[1][2])} --threads=1 or "
          f"{every}")
    return ok


def speed_up(kudrnej, corpus, reverse_input, work, runs, vs=None):
    """Every core against one thread on 100 MB, with the defaults (--seed=1,
    and -r): medians of interleaved runs; with `vs`, another build's runs
    interleaved with them, on a row of their own."""
    every = f"--threads={cores()}"
    print(f"100 MB, {runs} runs of each, interleaved, medians; CPU: processor seconds of a run; "
          f"pipe: {every} reading from cat through a pipe")
    print(f"{'direction':10} {'1 thread MB/s':>14} {every + ' MB/s':>18} {'speed-up':>9} "
          f"{'CPU 1':>6} {'CPU ' + str(cores()):>6} {'pipe MB/s':>10} {'pipe/file':>9}  output")
    ok = True
    builds = [("", kudrnej)] + ([("vs ", vs)] if vs else [])
    for name, args, source in (("forward", ["--seed=1"], corpus), ("reverse", ["-r"], reverse_input)):
        path = work / "input-100MB.txt"
        sized_copy(source, 100 * 1000 * 1000, path)
        size = path.stat().st_size
        targets, commands = [], []
        for b, (_, build) in enumerate(builds):
            targets += [work / f"speed-up.{b}.{which}.out" for which in ("one", "every", "pipe")]
            piped = f"cat {shlex.quote(str(path))} | {shlex.quote(build)} {' '.join(args)} {every}"
            commands += [[build, *args, "--threads=1"], [build, *args, every], ["sh", "-c", piped]]
        walls = [[] for _ in commands]
        cpus = [[] for _ in commands]
        for _ in range(runs):
            for i, command in enumerate(commands):
                wall, cpu = timed_with_cpu(command, path, targets[i])
                walls[i].append(wall)
                cpus[i].append(cpu)
        same = all(targets[0].read_bytes() == t.read_bytes() for t in targets[1:])
        ok = ok and same
        for b, (label, _) in enumerate(builds):
            one, many, pipe = (median(walls[3 * b + k]) for k in range(3))
            print(f"{label + name:10} {size / one / 1e6:14.1f} {size / many / 1e6:18.1f} "
                  f"{one / many:9.2f} {median(cpus[3 * b]):6.2f} {median(cpus[3 * b + 1]):6.2f} "
                  f"{size / pipe / 1e6:10.1f} {many / pipe:9.2f}  "
                  f"{'identical' if same else 'DIFFERENT'}")
        for target in targets:
            target.unlink()
        path.unlink()
    return ok


def sized_copy(corpus, size, target):
    data = corpus.read_bytes()
    with open(target, "wb") as out:
        written = 0
        while written < size:
            piece = data[: size - written]
            out.write(piece)
            written += len(piece)


def scaling(kudrnej, corpus, reverse_input, work, runs):
    """Throughput at 1, 10 and 100 MB: of the whole run, and of the run less
    kudrnej's start-up (a run on one short line: loading, compiling the
    rules), which is what grows with the input."""
    directions = [("forward", [kudrnej, "--seed=1"], corpus),
                  ("reverse", [kudrnej, "-r"], reverse_input)]
    line = work / "one-line.txt"
    line.write_text("Ahoj světe!\n", encoding="utf-8")
    start_up = {name: best_of(max(runs, 10), command, line, os.devnull)
                for name, command, _ in directions}
    print(f"start-up: forward {start_up['forward'] * 1000:.1f} ms, "
          f"reverse {start_up['reverse'] * 1000:.1f} ms")
    print(f"{'input':>8} {'forward MB/s':>13} {'less start-up':>14} "
          f"{'reverse MB/s':>13} {'less start-up':>14}")
    for megabytes in (1, 10, 100):
        path = work / f"input-{megabytes}MB.txt"
        cells = []
        for name, command, source in directions:
            sized_copy(source, megabytes * 1000 * 1000, path)
            size = path.stat().st_size
            elapsed = best_of(runs, command, path, os.devnull)
            net = max(elapsed - start_up[name], 1e-9)
            cells.append(f"{size / elapsed / 1e6:13.1f} {size / net / 1e6:14.1f}")
        print(f"{megabytes:>5} MB " + " ".join(cells))
        path.unlink()
    line.unlink()


def peak_memory(kudrnej, corpus, args, work):
    """Pipes 1 GiB of the corpus, repeated, through kudrnej; returns (MB/s, peak
    resident MiB as GNU time reports it for kudrnej alone)."""
    data = corpus.read_bytes()
    total = 1 << 30
    report = work / "time.out"
    process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", str(report), kudrnej, *args],
                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    start = time.perf_counter()
    sent = 0
    while sent < total:
        piece = data[: total - sent]
        process.stdin.write(piece)
        sent += len(piece)
    process.stdin.close()
    if process.wait() != 0:
        sys.exit(f"kudrnej {' '.join(args)} failed on the 1 GiB input")
    elapsed = time.perf_counter() - start
    return sent / elapsed / 1e6, int(report.read_text().split()[-1]) / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kudrnej", default=str(ROOT / "build/bin/kudrnej"))
    parser.add_argument("--work", default=str(ROOT / "build/bench"), help="corpus and outputs")
    parser.add_argument("--runs", type=int, default=5,
                        help="runs of each command; the median counts (the best in the scaling)")
    parser.add_argument("--skip-sed", action="store_true",
                        help="no runs against sed on the corpus (kudrnej's own figures only)")
    parser.add_argument("--skip-memory", action="store_true", help="no 1 GiB runs")
    parser.add_argument("--skip-scaling", action="store_true", help="no 1/10/100 MB runs")
    parser.add_argument("--skip-speed-up", action="store_true",
                        help="no 100 MB runs of one thread against every core")
    parser.add_argument("--reverse-text", choices=("chat", "plain"), default="chat",
                        help="the reverse run's input: Kudrnej's output of the corpus (default) "
                             "or the plain corpus")
    parser.add_argument("--threads", type=int,
                        help="threads of the runs on every core (default: the cores the script "
                             "may run on), e.g. 2 on a machine with more")
    parser.add_argument("--vs", help="another kudrnej whose speed-up runs are interleaved with "
                                      "these, on rows of their own (vs forward, vs reverse)")
    args = parser.parse_args()
    global THREADS
    THREADS = args.threads
    if not args.skip_sed and "GNU sed" not in subprocess.run(["sed", "--version"], capture_output=True,
                                       text=True).stdout:
        sys.exit("GNU sed is needed")
    if not args.skip_memory and not os.access("/usr/bin/time", os.X_OK):
        sys.exit("GNU time measures the memory: apt-get install time, as ./test does "
                 "(or --skip-memory)")
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    corpus = build_corpus(work)
    reverse_input = chat_text(args.kudrnej, corpus, work) if args.reverse_text == "chat" else corpus
    print(f"start: {load_average()}")
    ok = args.skip_sed or compare(args.kudrnej, corpus, reverse_input, work, args.runs)
    if not args.skip_speed_up:
        ok = speed_up(args.kudrnej, corpus, reverse_input, work, args.runs, args.vs) and ok
    if not args.skip_scaling:
        scaling(args.kudrnej, corpus, reverse_input, work, 3)
    if not args.skip_memory:
        for run, source in ((["--seed=1"], corpus), (["-r"], reverse_input)):
            for threads in (1, cores()):
                speed, rss = peak_memory(args.kudrnej, source, [*run, f"--threads={threads}"],
                                         work)
                print(f"1 GiB through kudrnej {' '.join(run)} --threads={threads}: "
                      f"{speed:.1f} MB/s, peak resident memory {rss:.1f} MiB")
    print(f"end: {load_average()}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
