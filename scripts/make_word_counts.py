#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes mending/data/word_counts.tsv, the word counts the dictionary mode
chooses its candidates by.

Sources, and only these (mending/data/NOTICE lists versions and licences):
  - the Czech text of six Debian packages, fetched with `apt-get download`
    into the source folder and unpacked there (never installed);
  - the ranked word lists of the npm package @zxcvbn-ts/language-cs,
    fetched with `npm pack`.
Every file is checked against the sha256 below before it is read; a file
that does not match stops the script.

    scripts/make_word_counts.py                 # fetch, count, write the table
    scripts/make_word_counts.py --offline --output /tmp/t.tsv
                                                # only from cached sources; exit 3 if missing

Table: one line per lower-case word,
"word<TAB>count<TAB>capitalised<TAB>lower<TAB>upper", most frequent first
(ties by word); of the occurrences in the Debian texts, capitalised counts
those written with a capital away from the start of a sentence or line,
lower those written in lower case, upper those of two letters or more
written in capitals ("RAID"); lower and upper leave out a word joined into
the name of a file, package or address ("debian-installer"), capitalised the
items of a menu path ("Nástroje - Možnosti"); capitalised and upper leave out
a word of code or a literal as the HTML texts mark them (code, literal and
input: "True", "String" of a Basic program), whose capitals are a program's,
not those of Czech prose.
"""

import argparse
import gzip
import hashlib
import html
import json
import os
import re
import subprocess
import sys
import tarfile
import unicodedata
from collections import Counter
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_OUTPUT = ROOT / "mending" / "data" / "word_counts.tsv"
DEFAULT_CACHE = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "rozedazoz-sources"

# (file name, sha256). The Debian files are those of Debian 12.
DEBIAN_SOURCES = [
    ("manpages-cs_4.18.1-1_all.deb", "2c3c32887089fe16b173073cbd72fd5f000911f1b9b8f384f3f46e01fce39791"),
    ("manpages-cs-dev_4.18.1-1_all.deb", "ad1e0640a4591b5c88bc115d4fe438c800d18e2d481324aefd658bea57bdd273"),
    ("aptitude-doc-cs_0.8.13-5_all.deb", "f59740b663c1606af76a63dcf26073eeeaa3be1a0d658cafe8d242b6ac137143"),
    ("libreoffice-help-cs_4%3a7.4.7-1+deb12u14_all.deb",
     "9fcbf9b3cbbc1370d827d5bc59df0227fa95bdf3b5628b907ef5fb4d8d55be6a"),
    ("lilypond-doc-html-cs_2.24.1-2_all.deb", "5e7c9df29169cae08bc749b9fb137d4d18c55f08fd8c9c648e0fd3c5793e6ab2"),
    ("gimp-help-cs_2.10.34-2_all.deb", "c73a5575b7562152da82f7f0a37b1b4d896d3e67209fac5c447e2287dcdbea6d"),
]
NPM_SOURCE = ("zxcvbn-ts-language-cs-3.0.1.tgz", "09a49378a0af1f8c6d30b626646a84e31376e52824cd651379350a087d540012")
NPM_PACKAGE = "@zxcvbn-ts/language-cs@3.0.1"
# Each list with its weight: the name lists rank names among names only.
NPM_LISTS = {"commonWords": 1.0, "wikipedia": 1.0, "firstnames": 0.01, "lastnames": 0.01}

# The files the held-out measurements may not use (bench/fix_accuracy.py).
SOURCE_NAMES = [name for name, _ in DEBIAN_SOURCES] + [NPM_SOURCE[0]]
SOURCE_PACKAGES = sorted({name.split("_")[0] for name, _ in DEBIAN_SOURCES})

WORD = re.compile(r"[^\W\d_]+")
SENTENCE_END = re.compile(r"[.!?:]\s*$")
# Private-use characters around code in the extracted text.
CODE_OPEN, CODE_CLOSE = "\ue000", "\ue001"
HTML_CODE = re.compile(r'(?is)<(code|tt|kbd|samp|var)\b[^>]*>(.*?)</\1\s*>'
                       r'|<span class="(?:literal|input)"[^>]*>(.*?)</span\s*>')


def log(message):
    print(message, file=sys.stderr, flush=True)


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def fetch(cache, offline):
    """Returns the checked source files, fetching what is missing unless offline."""
    cache.mkdir(parents=True, exist_ok=True)
    wanted = DEBIAN_SOURCES + [NPM_SOURCE]
    for name, _ in wanted:
        if (cache / name).exists():
            continue
        if offline:
            return None
        if name == NPM_SOURCE[0]:
            command = ["npm", "pack", "--silent", NPM_PACKAGE]
        else:
            command = ["apt-get", "download", "-q", name.split("_")[0]]
        log(" ".join(command))
        subprocess.run(command, cwd=cache, check=True, stdout=subprocess.DEVNULL)
    for name, digest in wanted:
        actual = sha256(cache / name)
        if actual != digest:
            sys.exit(f"{cache / name}: sha256 {actual}, expected {digest}")
    return [cache / name for name, _ in wanted]


def html_text(data):
    text = re.sub(r"(?is)<(script|style|head)\b[^>]*>.*?</\1\s*>", "", data)
    text = HTML_CODE.sub(lambda m: CODE_OPEN + (m.group(2) if m.group(1) else m.group(3)) + CODE_CLOSE, text)
    text = re.sub(r"(?is)</?(?:a|span|em|strong|b|i|u|code|tt|kbd|var|samp|abbr|sub|sup|small|big|font)\b[^>]*>",
                  "", text)
    text = re.sub(r"<[^>]+>", "\n", text)
    return html.unescape(text)


def roff_text(data):
    lines = []
    for line in data.splitlines():
        if line.startswith((".", "'")):
            # Macros that carry text keep it.
            match = re.match(r"[.'](?:SH|SS|B|I|BR|RB|IR|RI|BI|IB|IP|TP)\s+(.*)", line)
            if not match:
                continue
            line = match.group(1).replace('"', "")
        line = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", line)
        line = re.sub(r"\\(\(..|\[[^]]*\]|\*\(..|\*.|.)", " ", line)
        lines.append(line)
    return "\n".join(lines)


def debian_texts(deb):
    """The texts of one package: its manual pages and HTML pages."""
    listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(deb)], check=True, capture_output=True).stdout
    import io
    with tarfile.open(fileobj=io.BytesIO(listing)) as tar:
        for member in sorted(tar.getmembers(), key=lambda m: m.name):
            if not member.isfile():
                continue
            name = member.name
            data = tar.extractfile(member).read()
            if name.endswith(".gz"):
                data = gzip.decompress(data)
                name = name[:-3]
            if "/man/" in name:
                yield roff_text(data.decode("utf-8", "replace"))
            elif name.endswith((".html", ".htm", ".xhtml")):
                yield html_text(data.decode("utf-8", "replace"))


# A word joined to letters or digits by one of these, or to a digit directly,
# is part of a name of a file, package or address ("debian-installer",
# "lists.debian.org", "libsdl1.2debian"), written in lower case or capitals
# whatever the word; a capital at its start still counts ("GNU/Linux").
JOINERS = "-/._@+~=:\\"
# A menu path: "Nástroje - Možnosti - Jazyková nastavení" capitalises its
# items as a title does.
MENU_SEPARATORS = (" - ", " > ", " → ")


def joined(line, start, end):
    before = line[start - 1] if start > 0 else ""
    after = line[end] if end < len(line) else ""
    return (before.isdigit() or after.isdigit()
            or (before in JOINERS and before and start > 1 and line[start - 2].isalnum())
            or (after in JOINERS and after and end + 1 < len(line) and line[end + 1].isalnum()))


def count_text(text, counts, capitals, lowers, uppers):
    in_code = False
    for line in text.splitlines():
        at_start = True
        position = 0
        matches = list(WORD.finditer(line))
        for number, match in enumerate(matches):
            word = match.group()
            between = line[position:match.start()]
            in_code = code_after(between, in_code)
            between = between.replace(CODE_OPEN, "").replace(CODE_CLOSE, "")
            if position and SENTENCE_END.search(between):
                at_start = True
            lower = word.lower()
            counts[lower] += 1
            if in_code:
                # Code says a word may be written in lower case, not that
                # prose capitalises it.
                if word == lower and not joined(line, match.start(), match.end()):
                    lowers[lower] += 1
                at_start = False
                position = match.end()
                continue
            following = line[match.end():matches[number + 1].start()] if number + 1 < len(matches) else ""
            in_menu = any(s in between or s in following for s in MENU_SEPARATORS)
            if not at_start and not in_menu and word[0].isupper() and word[1:] == word[1:].lower():
                capitals[lower] += 1
            if joined(line, match.start(), match.end()):
                pass
            elif word == lower:
                lowers[lower] += 1
            elif len(word) > 1 and word.isupper():
                uppers[lower] += 1
            at_start = False
            position = match.end()
        in_code = code_after(line[position:], in_code)


def code_after(text, in_code):
    """Whether code is open after `text`, given whether it was before."""
    opened, closed = text.rfind(CODE_OPEN), text.rfind(CODE_CLOSE)
    return in_code if opened == closed else opened > closed


def strip_accents(word):
    return "".join(c for c in unicodedata.normalize("NFD", word) if not unicodedata.combining(c))


def npm_lists(tgz):
    with tarfile.open(tgz) as tar:
        for name in NPM_LISTS:
            data = tar.extractfile(f"package/dist/{name}.json.js").read().decode("utf-8")
            match = re.search(r'=\s*"([^"]*)"', data)
            words = match.group(1).split(",")
            # A list holds many words twice, with and without accents; the
            # copy without them goes when its accented twin is there.
            twins = {strip_accents(w) for w in words if strip_accents(w) != w}
            yield name, [w for w in words if w not in twins]


def build(files):
    counts = Counter()
    capitals = Counter()
    lowers = Counter()
    uppers = Counter()
    for deb in files[:-1]:
        log(f"counting {deb.name}")
        for text in debian_texts(deb):
            count_text(text, counts, capitals, lowers, uppers)
    top = max(counts.values())
    # A ranked list gives the word of rank r a count of top / r: the same
    # fall-off as the counted texts, with the first word as frequent as the
    # most frequent counted word (times the list's weight).
    for name, words in npm_lists(files[-1]):
        log(f"ranking {name}: {len(words)} words")
        for rank, word in enumerate(words, start=1):
            if WORD.fullmatch(word):
                counts[word.lower()] += max(1, int(top * NPM_LISTS[name]) // rank)
    return counts, capitals, lowers, uppers


# English words from the manuals' untranslated passages that a Czech table
# need not carry, named by the first 16 hex digits of their SHA-256 (the
# list stays free of English text that search tools would pick up).
LEFT_OUT = {"83ae2f5a38db4ea1", "d4f02eaafd1a9e9d"}


def left_out(word):
    return hashlib.sha256(word.encode()).hexdigest()[:16] in LEFT_OUT


def write(counts, capitals, lowers, uppers, output):
    rows = sorted(((w, n) for w, n in counts.items() if n >= 2 and not left_out(w)),
                  key=lambda r: (-r[1], r[0]))
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        for word, n in rows:
            f.write(f"{word}\t{n}\t{capitals[word]}\t{lowers[word]}\t{uppers[word]}\n")
    log(f"{output}: {len(rows)} words")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cache", type=Path, default=DEFAULT_CACHE, help="folder of the fetched sources")
    parser.add_argument("--output", type=Path, default=DEFAULT_OUTPUT)
    parser.add_argument("--offline", action="store_true", help="use cached sources only; exit 3 when one is missing")
    args = parser.parse_args()
    files = fetch(args.cache, args.offline)
    if files is None:
        log(f"sources not cached in {args.cache}")
        return 3
    write(*build(files), args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
