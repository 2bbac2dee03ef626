#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Word accuracy, speed and memory of kudrnej -r --fix on held-out Czech.

Held-out texts, chosen before any tuning and never among the word-count
sources (the script refuses a package that is one of them):
  literary:  fortunes-cs, the Czech files zemeplocha, jerome, pratchett,
             stopar, citace (conversational and literary prose);
  technical: speech-dispatcher-doc-cs and speechd-el-doc-cs (info manuals).
Each is fetched with `apt-get download` into the cache folder and unpacked
there, never installed.

    bench/fix_accuracy.py build          # build/bin/kudrnej, build/bin/forward_rows
    bench/fix_accuracy.py build --dev [FOLDER]

--dev measures the development texts instead, the ones changes of the mode
are studied and tuned on (the held-out texts are only measured): the other
fortunes-cs files, and technical Czech from the Czech HTML of
installation-guide-amd64 (its untranslated English paragraphs left out)
and the Czech help pages of gnome-user-docs (their credits left out),
paragraphs wrapped at 72 columns and followed by a blank line, headings
underlined and code between ‘ and ’ as in an info manual, and the Czech
tutorials of emacs-common and vim-runtime as they stand; with FOLDER it
writes each original and mended text there. Every package is checked
against the sha256 in PINNED.

Prints per text: words; round-trip word accuracy (plain Czech -> forward rows
without chance firings -> kudrnej -r [--fix]) lower-cased and case-sensitive;
real forward output: each line a message of its own, rewritten as the window
or kudrnej does (chance rows drawn, alternating case, a smiley and a babble
phrase appended; forward_rows --messages), then kudrnej -r [--fix]; compared
after removing from the end of each line the words its appended smiley and
phrase restore to, so a word a chance row changed and the mode did not mend
counts as wrong; then speed on >= 10 MB, start-up with the cache, first
use (empty cache) and peak memory.
"""

import difflib
import gzip
import hashlib
import html
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
from czech_sources import SOURCE_PACKAGES  # noqa: E402

CACHE = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "rozedazoz-heldout"
HELD_OUT = {
    "literary": ("fortunes-cs", ["usr/share/games/fortunes/cs/" + n
                                 for n in ("zemeplocha", "jerome", "pratchett", "stopar", "citace")]),
    "technical": ("speech-dispatcher-doc-cs speechd-el-doc-cs",
                  ["usr/share/info/speech-dispatcher-cs.info.gz", "usr/share/info/speechd-el.cs.info.gz"]),
}
DEV = {
    "literary-dev": ("fortunes-cs", ["usr/share/games/fortunes/cs/" + n
                                     for n in ("parkinson", "murphy", "guth", "ignac", "josef", "citat")]),
    "technical-dev": ("installation-guide-amd64", ["usr/share/doc/installation-guide-amd64/cs/*.html"]),
    "technical-dev-help": ("gnome-user-docs", ["usr/share/help/cs/gnome-help/*.page",
                                               "usr/share/help/cs/system-admin-guide/*.page"]),
    "technical-dev-tutor": ("emacs-common vim-runtime", ["usr/share/emacs/*/etc/tutorials/TUTORIAL.cs",
                                                         "usr/share/vim/vim*/tutor/tutor.cs.utf-8"]),
}
# The packages measured, as fetched (Debian 12): a file that does not match
# stops the script.
PINNED = {
    "fortunes-cs_2.0.9-1.1_all.deb": "5a38a15bcd58c6a2f777a1f2db8d51da901bc3d0147b2db3597c8a1b78acb447",
    "speech-dispatcher-doc-cs_0.11.4-2_all.deb": "67b540a394ca7af129dc860071858a82f88ae3c2c3ce97234fceb6638600faaf",
    "speechd-el-doc-cs_2.11-2_all.deb": "dc959e71e497f0b3e5e96224d84d6769dbc5d0df0ea44449ed0e602b69bf526e",
    "installation-guide-amd64_20230508+deb12u1_all.deb":
        "812c43e1dc906daf671e3efe953dc023205c238e5bd5a3021ce4ca142793573a",
    "gnome-user-docs_43.0-2_all.deb": "0d635a840747958ca84da778b40d341f1155603851f922c9a171f5a181d6a39f",
    "emacs-common_1%3a28.2+1-15+deb12u4_all.deb": "35a9075085d83962841c50289d7ae25e2075cffeadf5c2df78f9c76ad51ee9cf",
    "vim-runtime_2%3a9.0.1378-2+deb12u2_all.deb": "6a3dd2317a593742cb247f3494d986b3127887dbe1449253b8efa6112289854e",
}
CZECH_LETTER = re.compile("[áčďéěíňóřšťúůýž]", re.IGNORECASE)
WORD = re.compile(r"[^\W\d_]+")


def fetch(packages):
    root = CACHE / "root"
    for package in packages.split():
        if package in SOURCE_PACKAGES:
            sys.exit(f"{package} is a word-count source: it cannot be held out")
        CACHE.mkdir(parents=True, exist_ok=True)
        if not list(CACHE.glob(package + "_*.deb")):
            subprocess.run(["apt-get", "download", "-q", package], cwd=CACHE, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deb = next(CACHE.glob(package + "_*.deb"))
        if PINNED.get(deb.name) != hashlib.sha256(deb.read_bytes()).hexdigest():
            sys.exit(f"{deb} is not the file measured before (sha256 differs)")
        subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
    return root


def read_text(path):
    data = path.read_bytes()
    if path.suffix == ".gz":
        data = gzip.decompress(data)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("iso-8859-2")
    lines = []
    for line in text.splitlines():
        if line.strip() in ("%", "") or "\x1f" in line or line.startswith(("File:", "* ", "Tag Table", "Node:")):
            continue
        lines.append(line.strip())
    return "\n".join(lines) + "\n"


def tutorial_text(path):
    """A plain-text tutorial as it stands, lines and blank lines kept; the
    editor's own markers (a placeholder for blank lines, the file's local
    variables) left out."""
    lines = path.read_text(encoding="utf-8").splitlines()
    return "".join(line.rstrip() + "\n" for line in lines
                   if not line.startswith(("<<Blank lines", ";;;")))


def html_text(path):
    """The text of an HTML page, one block a paragraph wrapped at 72 columns."""
    text = path.read_text(encoding="utf-8", errors="replace")
    text = re.sub(r"(?is)<h([1-4])\b[^>]*>(.*?)</h\1\s*>",
                  lambda m: info_heading(m.group(2), "*=-."[int(m.group(1)) - 1]), text)
    text = quote_code(text, r'(?is)<code class="(?:filename|literal|computeroutput|code|classname|prompt)"[^>]*>'
                            r'(.*?)</code>')
    return markup_text(quote_code(text, r'(?is)<span class="command">(.*?)</span>'))


def quote_code(text, pattern):
    """Code, commands and file names between ‘ and ’, as an info manual shows them."""
    return re.sub(pattern, lambda m: "\u2018" + re.sub(r"<[^>]+>", "", m.group(1)) + "\u2019", text)


def info_heading(title, mark):
    """A heading as an info manual writes it: the number without its full
    stop ("1.1 Co je Debian?", "1 Vítejte"), underlined."""
    title = " ".join(re.sub(r"<[^>]+>", "", title).split())
    title = re.sub(r"^Kapitola (\d+)\. ", r"\1 ", title)
    title = re.sub(r"^((?:Příloha )?[A-Z0-9]+(?:\.\d+)*)\. ", r"\1 ", title)
    return f"\n\n{title}\x00{mark * len(title)}\n\n" if title else ""


def markup_text(text):
    text = re.sub(r"(?is)<(script|style|head)\b[^>]*>.*?</\1\s*>", "", text)
    text = re.sub(r"(?is)</?(?:a|span|em|strong|b|i|code|tt|kbd|var|samp|abbr|sub|sup|acronym|"
                  r"command|filename|userinput|replaceable|literal)\b[^>]*>", "", text)
    text = html.unescape(re.sub(r"<[^>]+>", "\n\n", text))
    blocks = (" ".join(block.split()) for block in re.split(r"\n\s*\n", text))
    # Untranslated paragraphs (English: four words or more, no Czech letter)
    # are left out; a blank line after each paragraph and heading, as in an
    # info manual.
    return "".join((block.replace("\x00", "\n") if "\x00" in block else textwrap.fill(block, 72)) + "\n\n"
                   for block in blocks
                   if block and (len(block.split()) < 4 or CZECH_LETTER.search(block)))


def mallard_text(path):
    """The text of a help page: its credits and links block left out."""
    text = path.read_text(encoding="utf-8", errors="replace")
    text = re.sub(r"(?is)<info\b.*?</info\s*>", "", text)
    text = quote_code(text, r"(?is)<(?:cmd|code|file|sys|input|output)\b[^>]*>(.*?)</(?:cmd|code|file|sys|input|output)>")
    text = re.sub(r"(?is)<title\b[^>]*>(.*?)</title\s*>", lambda m: info_heading(m.group(1), "="), text)
    # Keys of a shortcut and items of a menu path as the help browser shows them.
    text = re.sub(r"(?is)</key>\s*<key\b", "</key>+<key", text)
    text = re.sub(r"(?is)</gui>\s*<gui\b", "</gui> ▸ <gui", text)
    text = re.sub(r"(?is)</?(?:gui|guiseq|link|key|keyseq|app|sys|cmd|file|input|output|var|media|"
                  r"em|code|span|hi|em)\b[^>]*>", "", text)
    return markup_text(text)


def texts_of(table):
    texts = {}
    for name, (packages, files) in table.items():
        root = fetch(packages)
        paths = [p for f in files for p in sorted(root.glob(f))]
        texts[name] = "".join(html_text(p) if p.suffix == ".html" else mallard_text(p) if p.suffix == ".page"
                              else tutorial_text(p) if "tutor" in p.name.lower() else read_text(p)
                              for p in paths)
    return texts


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


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    kudrnej = str(build / "bin" / "kudrnej")
    forward = str(build / "bin" / "forward_rows")
    dev = "--dev" in sys.argv
    dump = Path(sys.argv[sys.argv.index("--dev") + 1]) if dev and sys.argv[-1] != "--dev" else None
    texts = texts_of(DEV if dev else HELD_OUT)
    print(f"command: bench/fix_accuracy.py {' '.join(sys.argv[1:])}")
    for name, text in texts.items():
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
            dump.mkdir(parents=True, exist_ok=True)
            (dump / f"{name}.txt").write_text(text)
            (dump / f"{name}.fixed.txt").write_text(fixed)
        print(f"{name}: {len(WORD.findall(text))} words")
        print(f"  round trip, lower-cased:   default {accuracy(text, plain, True):5.1f} %   --fix {accuracy(text, fixed, True):5.1f} %")
        print(f"  round trip, case-sensitive: default {accuracy(text, plain, False):5.1f} %   --fix {accuracy(text, fixed, False):5.1f} %")
        for lower, label in ((True, "lower-cased:   "), (False, "case-sensitive:")):
            print(f"  real forward output, {label} default {accuracy(text, real_plain, lower, appended_plain):5.1f} %   "
                  f"--fix {accuracy(text, real, lower, appended_fixed):5.1f} %")

    if dev:
        return
    big = run([forward], texts["literary"] + texts["technical"])
    big = big * (10_000_000 // len(big.encode()) + 1)
    with tempfile.TemporaryDirectory() as scratch:
        path = Path(scratch) / "big.txt"
        path.write_text(big)
        size = path.stat().st_size
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", kudrnej, "-r", "--fix", str(path)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
        seconds = time.perf_counter() - start
        peak, user, system = done.stderr.decode().split()[-3:]
        cpu = float(user) + float(system)
        # Wall time on shared cores depends on the other load; the processor
        # time is what the mode itself costs.
        print(f"speed: {size / 1e6:.1f} MB in {seconds:.2f} s = {size / 1e6 / seconds:.1f} MB/s "
              f"(processor time {cpu:.2f} s = {size / 1e6 / max(cpu, 0.01):.1f} MB/s), "
              f"peak memory {int(peak) / 1024:.0f} MiB")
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
