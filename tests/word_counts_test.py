#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The committed word counts are what scripts/make_word_counts.py makes: re-runs
it from the cached sources (--offline) into a scratch file and compares.
Exits 77 (skipped) when the sources are not cached.

    tests/word_counts_test.py
"""

import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCRIPT = ROOT / "scripts" / "make_word_counts.py"
TABLE = ROOT / "mending" / "data" / "word_counts.tsv"
SKIPPED = 77


def main():
    with tempfile.TemporaryDirectory() as scratch:
        output = Path(scratch) / "word_counts.tsv"
        done = subprocess.run([sys.executable, str(SCRIPT), "--offline", "--output", str(output)])
        if done.returncode == 3:
            print("skipped: the word-count sources are not cached (run scripts/make_word_counts.py once)")
            return SKIPPED
        if done.returncode != 0:
            print(f"make_word_counts.py failed with exit status {done.returncode}")
            return 1
        made = output.read_text(encoding="utf-8").splitlines()
    committed = TABLE.read_text(encoding="utf-8").splitlines()
    if made == committed:
        print(f"{TABLE.name}: {len(made)} rows, the same as the script makes")
        return 0
    for number, (a, b) in enumerate(zip(committed, made), start=1):
        if a != b:
            print(f"{TABLE.name} differs from the script's table at line {number}: {a!r} != {b!r}")
            break
    else:
        print(f"{TABLE.name} has {len(committed)} rows, the script makes {len(made)}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
