#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Two builds' kudrnej -r --fix side by side: is the output the same, byte for byte?

Runs OLD and NEW on the held-out and development texts of bench/fix_texts.py,
each as it is, as the forward rows write it (forward_rows, without and with
--messages 12) and typed without diacritics (bench/typed_czech.py), with
--explain too (its scores on the standard error), and prints per input
whether the outputs are the same. Exits with 1 when any differ.

    bench/compare_fix.py OLD/bin/kudrnej build/bin/kudrnej

The forward rows are those of forward_rows beside NEW.
"""

import argparse
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from fix_texts import DEV, HELD_OUT, texts_of  # noqa: E402
from typed_czech import czech_lines, stripped  # noqa: E402


def run(command, data):
    done = subprocess.run(command, input=data, capture_output=True, check=True)
    return done.stdout, done.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old", type=Path)
    parser.add_argument("new", type=Path)
    args = parser.parse_args()
    forward = str(args.new.parent / "forward_rows")
    inputs = {}
    with tempfile.TemporaryDirectory() as scratch:
        appended = str(Path(scratch) / "appended.txt")
        for which, texts in (("held-out", texts_of(HELD_OUT)), ("development", texts_of(DEV))):
            for name, text in texts.items():
                plain = text.encode()
                inputs[f"{which} {name}"] = plain
                inputs[f"{which} {name}, forward rows"] = run([forward], plain)[0]
                inputs[f"{which} {name}, messages"] = run([forward, "--messages", "12", appended], plain)[0]
                inputs[f"{which} {name}, typed"] = stripped(czech_lines(text)).encode()
    differ = 0
    total = 0
    for name, data in inputs.items():
        total += len(data)
        same = True
        for options in (["-r", "--fix"], ["-r", "--fix", "--explain"]):
            same &= run([str(args.old)] + options, data) == run([str(args.new)] + options, data)
        differ += not same
        print(f"{name}: {len(data)} bytes, {'the same' if same else 'DIFFERENT'}")
    print(f"{len(inputs)} inputs, {total / 1e6:.1f} MB: {differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
