#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Word accuracy, speed and memory of kudrnej -r --fix on held-out Czech
(bench/fix_texts.py says which texts: literary, dialogue, technical).

    bench/fix_accuracy.py BUILD             # BUILD/bin/kudrnej, BUILD/bin/forward_rows
    bench/fix_accuracy.py BUILD --dev [FOLDER]
    bench/fix_accuracy.py BUILD --no-speed  # the accuracies only
    bench/fix_accuracy.py BUILD --large 120 # and speed and memory on 120 MB

--dev measures the development texts instead, the ones changes of the mode
are studied and tuned on (the held-out texts are only measured); with
FOLDER it writes there each original text, its mended round trip and its
mended typed form.

Prints per text: words; Czech as people type it (bench/typed_czech.py):
the text's Czech lines (English and broken ones left out), every diacritic
stripped and lower-cased, then kudrnej -r [--fix], word
accuracy lower-cased of all words and of the words that carry a diacritic
("as typed": the words that need no diacritic); emoticons typed after
sentences (a fixed, seeded set) in that text, how many come back exactly as
typed through -r --fix; round-trip word accuracy (plain Czech -> forward
rows without chance firings -> kudrnej -r [--fix]) lower-cased and
case-sensitive; real forward output: each line a message of its own,
rewritten as the window or kudrnej does (chance rows drawn, alternating
case, a smiley and a babble phrase appended; forward_rows --messages), then
kudrnej -r [--fix]; compared after removing from the end of each line the
words its appended smiley and phrase restore to, so a word a chance row
changed and the mode did not mend counts as wrong; then speed on >= 10 MB
of forward output and of typed Czech (on one thread and on every core),
start-up with the cache, first use
(empty cache) and peak memory.
"""

import argparse
import difflib
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from fix_texts import DEV, HELD_OUT, texts_of  # noqa: E402
from typed_czech import WORD, czech_lines, emoticons_back, stripped, typed_accuracy, with_emoticons  # noqa: E402

# The seed of the emoticons typed into the held-out and development texts,
# fixed before any tuning.
EMOTICON_SEED = 26


def run(command, text, env=None):
    return subprocess.run(command, input=text.encode(), capture_output=True, check=True, env=env).stdout.decode()


def accuracy(original, restored, lower, appended=None):
    """Share of the original's words found in order in the restored lines;
    `appended`: per line, the restored appended part, whose words are dropped
    from the end of the restored line where they stand there."""
    right = total = 0
    restored_lines = restored.split("\n")
    original_lines = original.split("\n")
    assert len(original_lines) == len(restored_lines), "line counts differ"
    for i, (a, b) in enumerate(zip(original_lines, restored_lines)):
        wa, wb = WORD.findall(a), WORD.findall(b)
        if appended is not None:
            # The appended part restores alone to these words; in the line the
            # rules may have taken more of it away: drop the longest run of
            # them that ends the line.
            tail = [w.lower() for w in WORD.findall(appended[i])]
            ends = [w.lower() for w in wb]
            drop = next(k for k in range(min(len(tail), len(ends)), -1, -1) if k == 0 or ends[-k:] == tail[-k:])
            wb = wb[:len(wb) - drop]
        if lower:
            wa, wb = [w.lower() for w in wa], [w.lower() for w in wb]
        total += len(wa)
        right += sum(block.size for block in difflib.SequenceMatcher(None, wa, wb, autojunk=False).get_matching_blocks())
    return 100.0 * right / total


def typed(name, text, kudrnej, dump):
    """Prints the measures of the text's Czech lines typed without diacritics."""
    text = czech_lines(text)
    plain = stripped(text)
    default = run([kudrnej, "-r"], plain)
    fixed = run([kudrnej, "-r", "--fix"], plain)
    as_typed, _, accented = typed_accuracy(text, plain)
    all_default, accented_default, _ = typed_accuracy(text, default)
    all_fixed, accented_fixed, _ = typed_accuracy(text, fixed)
    print(f"  typed without diacritics, lower-cased, {len(WORD.findall(text))} words: as typed {as_typed:5.1f} %   default {all_default:5.1f} %   "
          f"--fix {all_fixed:5.1f} %")
    print(f"    the {accented} words with a diacritic:{'':22}default {accented_default:5.1f} %   "
          f"--fix {accented_fixed:5.1f} %")
    chat, typed_in = with_emoticons(plain, EMOTICON_SEED)
    total = sum(len(put) for put in typed_in)
    back = emoticons_back(typed_in, run([kudrnej, "-r", "--fix"], chat))
    print(f"  emoticons typed after sentences: {back} of {total} back as typed through --fix "
          f"({100.0 * back / max(total, 1):5.1f} %)")
    if dump:
        (dump / f"{name}.typed.txt").write_text(plain)
        (dump / f"{name}.typed.fixed.txt").write_text(fixed)


def speed(label, kudrnej, text, scratch, megabytes=10):
    """Prints the time and peak memory of -r --fix on the text repeated to
    `megabytes` or more."""
    path = scratch / "big.txt"
    path.write_text(text * (megabytes * 1_000_000 // len(text.encode()) + 1))
    size = path.stat().st_size
    for threads, where in (("--threads=1", "one thread"), ("", "every core")):
        start = time.perf_counter()
        command = ["/usr/bin/time", "-f", "%M %U %S", kudrnej, "-r", "--fix", str(path)]
        done = subprocess.run(command + ([threads] if threads else []), stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, check=True)
        seconds = time.perf_counter() - start
        peak, user, system = done.stderr.decode().split()[-3:]
        cpu = float(user) + float(system)
        # Wall time on shared cores depends on the other load; on one thread
        # the processor time is what the mode itself costs.
        print(f"{label}, {where}: {size / 1e6:.1f} MB in {seconds:.2f} s = "
              f"{size / 1e6 / seconds:.1f} MB/s (processor time {cpu:.2f} s = "
              f"{size / 1e6 / max(cpu, 0.01):.1f} MB/s), peak memory {int(peak) / 1024:.0f} MiB")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", type=Path, default=Path("build"), help="the build folder")
    parser.add_argument("--dev", nargs="?", const=True, metavar="FOLDER",
                        help="measure the development texts (and write them into FOLDER)")
    parser.add_argument("--no-speed", action="store_true", help="leave out speed, start-up and memory")
    parser.add_argument("--large", type=int, default=0, metavar="MB",
                        help="time and peak memory on MB megabytes of forward output too (memory on any size)")
    args = parser.parse_args()
    kudrnej = str(args.build / "bin" / "kudrnej")
    forward = str(args.build / "bin" / "forward_rows")
    dev = args.dev is not None
    dump = Path(args.dev) if isinstance(args.dev, str) else None
    if dump:
        dump.mkdir(parents=True, exist_ok=True)
    texts = texts_of(DEV if dev else HELD_OUT)
    print(f"command: bench/fix_accuracy.py {' '.join(sys.argv[1:])}")
    for name, text in texts.items():
        print(f"{name}: {len(WORD.findall(text))} words")
        typed(name, text, kudrnej, dump)
        damaged = run([forward], text)
        plain = run([kudrnej, "-r"], damaged)
        fixed = run([kudrnej, "-r", "--fix"], damaged)
        with tempfile.TemporaryDirectory() as scratch:
            suffixes = Path(scratch) / "appended.txt"
            messages = run([forward, "--messages", "12", str(suffixes)], text)
            appended = suffixes.read_text()
        real_plain = run([kudrnej, "-r"], messages)
        real = run([kudrnej, "-r", "--fix"], messages)
        appended_plain = run([kudrnej, "-r"], appended).split("\n")
        appended_fixed = run([kudrnej, "-r", "--fix"], appended).split("\n")
        if dump:
            (dump / f"{name}.txt").write_text(text)
            (dump / f"{name}.fixed.txt").write_text(fixed)
        print(f"  round trip, lower-cased:   default {accuracy(text, plain, True):5.1f} %   --fix {accuracy(text, fixed, True):5.1f} %")
        print(f"  round trip, case-sensitive: default {accuracy(text, plain, False):5.1f} %   --fix {accuracy(text, fixed, False):5.1f} %")
        for lower, label in ((True, "lower-cased:   "), (False, "case-sensitive:")):
            print(f"  real forward output, {label} default {accuracy(text, real_plain, lower, appended_plain):5.1f} %   "
                  f"--fix {accuracy(text, real, lower, appended_fixed):5.1f} %")

    if dev or args.no_speed:
        return
    with tempfile.TemporaryDirectory() as scratch:
        forward_output = run([forward], texts["literary"] + texts["technical"])
        speed("speed", kudrnej, forward_output, Path(scratch))
        typed_text = stripped(czech_lines(texts["literary"] + texts["dialogue"] + texts["technical"]))
        speed("speed on typed Czech", kudrnej, typed_text, Path(scratch))
        if args.large:
            speed("large forward output", kudrnej, forward_output, Path(scratch), args.large)
        starts = []
        for _ in range(5):
            start = time.perf_counter()
            run([kudrnej, "-r", "--fix"], "ahoj")
            starts.append(time.perf_counter() - start)
        print(f"start-up with the cache: {min(starts):.2f} s (best of 5)")
        env = dict(os.environ, XDG_CACHE_HOME=scratch)
        start = time.perf_counter()
        first = subprocess.run(["/usr/bin/time", "-f", "%M", kudrnej, "-r", "--fix"], input=b"ahoj",
                               env=env, capture_output=True, check=True)
        note, peak_first = first.stderr.decode().strip().splitlines()
        print(f"first use (building the cache): {time.perf_counter() - start:.2f} s, peak memory "
              f"{int(peak_first) / 1024:.0f} MiB; it says: {note}")


if __name__ == "__main__":
    main()
