#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes mending/data/word_counts.tsv, the word counts the dictionary mode
chooses its candidates by.

Sources, and only these (scripts/czech_sources.py pins them by sha256,
mending/data/NOTICE lists versions and licences):
  - the Czech text of Debian packages (manuals and help, games' campaign
    and dialogue texts, applications' messages, a dictionary), fetched with
    `apt-get download` into the source folder and read from there (never
    installed);
  - the ranked word lists of the npm package @zxcvbn-ts/language-cs,
    fetched with `npm pack`.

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

import hashlib
import re
import sys
import tarfile
import unicodedata
from collections import Counter
from pathlib import Path

from czech_sources import CODE_CLOSE, CODE_OPEN, command_line, debian_texts, log

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_OUTPUT = ROOT / "mending" / "data" / "word_counts.tsv"
# Each list of the npm package with its weight: the name lists rank names
# among names only.
NPM_LISTS = {"commonWords": 1.0, "wikipedia": 1.0, "firstnames": 0.01, "lastnames": 0.01}

WORD = re.compile(r"[^\W\d_]+")
SENTENCE_END = re.compile(r"[.!?:]\s*$")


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
    args, files = command_line(__doc__, [("--output", DEFAULT_OUTPUT, "the table to write")])
    if files is None:
        return 3
    write(*build(files), args.output)
    return 0

if __name__ == "__main__":
    sys.exit(main())
