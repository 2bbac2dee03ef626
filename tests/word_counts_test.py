#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The committed tables of mending/data/ are what their scripts make: re-runs
scripts/make_word_counts.py and scripts/make_language_model.py from the cached
sources (--offline) into a scratch folder and compares. Exits 77 (skipped)
when the sources are not cached.

    tests/word_counts_test.py
"""

import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DATA = ROOT / "mending" / "data"
SKIPPED = 77
# Each script, how it is told where to write, and the tables it makes.
SCRIPTS = [
    ("make_word_counts.py", lambda folder: ["--output", str(folder / "word_counts.tsv")], ["word_counts.tsv"]),
    ("make_language_model.py", lambda folder: ["--output-folder", str(folder)],
     ["bigrams.tsv", "trigrams.tsv", "suffix_bigrams.tsv"]),
]


def differences(table, made):
    committed = (DATA / table).read_text(encoding="utf-8").splitlines()
    made = made.read_text(encoding="utf-8").splitlines()
    if made == committed:
        print(f"{table}: {len(made)} rows, the same as the script makes")
        return 0
    for number, (a, b) in enumerate(zip(committed, made), start=1):
        if a != b:
            print(f"{table} differs from the script's table at line {number}: {a!r} != {b!r}")
            break
    else:
        print(f"{table} has {len(committed)} rows, the script makes {len(made)}")
    return 1


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        for script, output, tables in SCRIPTS:
            done = subprocess.run([sys.executable, str(ROOT / "scripts" / script), "--offline", *output(folder)])
            if done.returncode == 3:
                print(f"skipped: the count sources are not cached (run scripts/{script} once)")
                return SKIPPED
            if done.returncode != 0:
                print(f"{script} failed with exit status {done.returncode}")
                return 1
            failed += sum(differences(table, folder / table) for table in tables)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
