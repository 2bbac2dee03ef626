#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Speed and peak memory of kudrnej -r --fix on 1, 2, 4 and 8 threads, beside
a reference build, and whether every output is the same bytes.

    bench/fix_threads.py BUILD [REFERENCE]   # BUILD/bin/kudrnej, REFERENCE/bin/kudrnej
    bench/fix_threads.py build OLD --rounds 3 --megabytes 10

The texts are those of bench/fix_accuracy.py: the held-out literary and
technical texts through the forward rows (paragraphs apart by blank
lines), and the held-out texts as people type Czech (one sentence a line,
no blank line), each repeated to MEGABYTES or more. Each round runs every
build on every thread count one after the other, so the load of a shared
machine falls on all alike; the medians of the rounds are printed: MB/s of
wall time, the speed-up over the same build on one thread, peak memory,
and "same" when the output is byte for byte the build's own on one thread
(and the reference's, where it has one).
"""

import argparse
import hashlib
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from fix_texts import HELD_OUT, texts_of  # noqa: E402
from typed_czech import czech_lines, stripped  # noqa: E402

THREADS = (1, 2, 4, 8)


def run(command, text):
    return subprocess.run(command, input=text.encode(), capture_output=True, check=True).stdout.decode()


def timed(kudrnej, threads, path, out):
    """Wall seconds, peak MiB and the output's sha256 of one run."""
    with open(out, "wb") as sink:
        done = subprocess.run(["/usr/bin/time", "-f", "%e %M", kudrnej, "-r", "--fix", f"--threads={threads}",
                               str(path)], stdout=sink, stderr=subprocess.PIPE, check=True)
    seconds, peak = done.stderr.decode().split()[-2:]
    return float(seconds), int(peak) / 1024, hashlib.sha256(Path(out).read_bytes()).hexdigest()


def measure(label, text, builds, rounds, megabytes, scratch):
    path = scratch / "big.txt"
    path.write_text(text * (megabytes * 1_000_000 // len(text.encode()) + 1))
    size = path.stat().st_size / 1e6
    blank = sum(1 for line in text.split("\n") if not line.strip())
    print(f"{label}: {size:.1f} MB, {blank} blank lines in {text.count(chr(10))} lines of the text repeated")
    runs = {(name, n): [] for name in builds for n in THREADS}
    for _ in range(rounds):
        for name, kudrnej in builds.items():
            for n in THREADS:
                runs[name, n].append(timed(kudrnej, n, path, scratch / "out.txt"))
    own = runs[next(iter(builds)), 1][0][2]
    for name in builds:
        one = statistics.median(r[0] for r in runs[name, 1])
        for n in THREADS:
            seconds = statistics.median(r[0] for r in runs[name, n])
            peak = statistics.median(r[1] for r in runs[name, n])
            same = all(r[2] == runs[name, 1][0][2] for r in runs[name, n])
            print(f"  {name:9} --threads={n}: {size / seconds:5.1f} MB/s, speed-up {one / seconds:4.2f}, "
                  f"peak {peak:4.0f} MiB, output {'same' if same else 'DIFFERS'}"
                  f"{'' if runs[name, n][0][2] == own else ' (not this build’s)'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", type=Path, help="the build folder")
    parser.add_argument("reference", nargs="?", type=Path, help="a reference build folder, read only")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--megabytes", type=int, default=10)
    args = parser.parse_args()
    builds = {"this": str(args.build / "bin" / "kudrnej")}
    if args.reference:
        builds["reference"] = str(args.reference / "bin" / "kudrnej")
    print(f"command: bench/fix_threads.py {' '.join(sys.argv[1:])}")
    texts = texts_of(HELD_OUT)
    forward = run([str(args.build / "bin" / "forward_rows")], texts["literary"] + texts["technical"])
    typed = stripped(czech_lines(texts["literary"] + texts["dialogue"] + texts["technical"]))
    with tempfile.TemporaryDirectory() as scratch:
        measure("forward output", forward, builds, args.rounds, args.megabytes, Path(scratch))
        measure("typed Czech", typed, builds, args.rounds, args.megabytes, Path(scratch))


if __name__ == "__main__":
    main()
