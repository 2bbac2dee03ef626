#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kudrnej's peak memory on a stretch that cannot be cut, per input byte.

A stretch is text between two bytes where the engine may cut (a line break,
or another byte no rule holds); kudrnej holds one stretch whole. This makes
the two inputs that are all one stretch, 64 MB of `x` on one line (every
byte an occurrence of the forward table's "x" -> "xxx", and of the reverse
table's "xxx") and 100 MB of `.`, runs kudrnej over each in both directions
(--seed=1, and -r), on one thread and on every core, and prints the peak
resident memory as GNU time reports it, in MiB and in bytes per input byte,
with the time of the run. With --vs OLD, a second build runs each case right
after, for its figures side by side. The goal is at most 8 bytes per input
byte.

    bench/stretch_memory.py                       # build/bin/kudrnej
    bench/stretch_memory.py --vs /tmp/old/kudrnej # and another build beside it

Needs GNU time (the package time, which ./test installs).
"""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

INPUTS = (("64 MB of x", b"x", 64_000_000), ("100 MB of .", b".", 100_000_000))


def make(folder, byte, size):
    path = Path(folder) / f"stretch-{byte.hex()}-{size}.txt"
    with open(path, "wb") as out:
        chunk = byte * (1 << 20)
        left = size
        while left > 0:
            out.write(chunk[:left])
            left -= len(chunk)
    return path


def peak(kudrnej, args, source, folder):
    """(peak resident MiB, seconds) of one run."""
    report = Path(folder) / "time.out"
    with open(source, "rb") as stdin:
        subprocess.run(["/usr/bin/time", "-f", "%M %e", "-o", str(report), kudrnej, *args],
                       stdin=stdin, stdout=subprocess.DEVNULL, check=True)
    kib, seconds = report.read_text().split()[-2:]
    return int(kib) / 1024, float(seconds)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kudrnej", default=str(ROOT / "build/bin/kudrnej"))
    parser.add_argument("--vs", help="another kudrnej, run beside it")
    args = parser.parse_args()
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("GNU time measures the memory: apt-get install time")
    builds = [("", args.kudrnej)] + ([("vs ", args.vs)] if args.vs else [])
    cores = len(os.sched_getaffinity(0))
    print(f"{'input':12} {'run':24} {'peak MiB':>9} {'bytes/byte':>11} {'seconds':>8}")
    worst = 0.0
    with tempfile.TemporaryDirectory(prefix="roz-stretch-") as folder:
        for name, byte, size in INPUTS:
            source = make(folder, byte, size)
            for run in (["--seed=1"], ["-r"]):
                for threads in (1, cores):
                    for label, kudrnej in builds:
                        options = [*run, f"--threads={threads}"]
                        mib, seconds = peak(kudrnej, options, source, folder)
                        per_byte = mib * (1 << 20) / size
                        if not label:
                            worst = max(worst, per_byte)
                        print(f"{name:12} {label + ' '.join(options):24} {mib:9.1f} "
                              f"{per_byte:11.2f} {seconds:8.2f}")
            source.unlink()
    print(f"most bytes per input byte: {worst:.2f} (goal: at most 8)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
