#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes mending/data/bigrams.tsv, trigrams.tsv and suffix_bigrams.tsv, the n-gram counts
the dictionary mode's language model learns from, from the Czech texts of
the Debian packages that scripts/czech_sources.py pins (the npm word lists
rank words, they are no text, and are not read here).

    scripts/make_language_model.py              # fetch, count, write both tables
    scripts/make_language_model.py --offline --output-folder /tmp/lm
                                                # only from cached sources; exit 3 if missing

Tables, most frequent first (ties by the tokens):
  bigrams.tsv   "w1<TAB>w2<TAB>count", every pair (BIGRAM_MIN 1: a pair seen
                once tells a smoothed model how many words follow a word,
                and on the development texts it paid 0.2 to 0.5 points);
  trigrams.tsv  "w1<TAB>w2<TAB>w3<TAB>count", at least TRIGRAM_MIN times;
  suffix_bigrams.tsv  "c1<TAB>c2<TAB>count" over the same pairs, each token
                taken as its class (suffix_class(): "~ou" for a word of three
                letters or more ending in "ou", a shorter word and every other
                token itself), at least BIGRAM_MIN times.
Tokens (tokens() below): words in lower case with their diacritics; "<s>"
opens and "</s>" closes a sentence; the marks , . ! ? : ; ( ) " „ “ – - …
are tokens of their own ("..." and longer runs of full stops are "…", ” is
“ and — is –); a number is "<num>" ("12", "3.14", "1,5"); any other
character separates tokens and is no token. A sentence ends after . ! ? or …
(and the quotes or brackets that close with it) when a word with a capital,
a quote, a bracket or a dash follows, not before a lower-case word, a number
or a comma ("např. tak"), and at a paragraph's end: a blank line, the end
of a catalogue's message. Sentences and lines that are English (english():
two English function words, or one in a short line) are left out, and so
are sentences with an English word Czech spells otherwise (foreign(): a word
ending in -tion, or two ending in -ing); a word joined to an underscore is a
program's name ("auto_da_alloc", "__doc__") and is no token; a sentence that
recurs word for word counts MAX_REPEAT times at most.
"""

import re
import sys
from collections import Counter
from pathlib import Path

from czech_sources import command_line, debian_texts, log

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_FOLDER = ROOT / "mending" / "data"
BIGRAM_MIN = 1  # no pruning
TRIGRAM_MIN = 2
# A sentence repeated word for word (a help page's header, a menu's label,
# "Ano.") is counted this many times at most.
MAX_REPEAT = 3

TOKEN = re.compile(r"(?P<word>[^\W\d_]+)|(?P<num>\d+(?:[.,:]\d+)*)|(?P<dots>\.{2,})|(?P<mark>[,.!?:;()\"„“”–—…-])")
WORD = re.compile(r"[^\W\d_]+")
MARK_AS = {"”": "“", "—": "–"}
ENDS = {".", "!", "?", "…"}
CLOSING = {'"', "“", ")"}
OPENING = {'"', "„", "(", "–", "—", "-"}
# Words of English that Czech does not have, with and without its
# diacritics ("not" is: the notes of "Více not"): a sentence or line with two
# of them is an untranslated one.
# A program's identifier: a run of letters and digits with an underscore in it.
IDENTIFIER = re.compile(r"\w*_\w*")
ENGLISH = frozenset("the of and is are you your for this that with from will can it if or an be which "
                    "was were has have in".split())


def paragraphs(text):
    """The paragraphs of a text, its English lines left out."""
    for paragraph in re.split(r"\n\s*\n", text):
        lines = [line for line in paragraph.splitlines() if not english(WORD.findall(line.lower()))]
        if any(line.strip() for line in lines):
            yield "\n".join(lines)


def tokens(paragraph):
    """The sentences of a paragraph as lists of tokens.

    >>> tokens("Ahoj, jak se máš? Mám 2 psy... a „kočku“.")
    [['ahoj', ',', 'jak', 'se', 'máš', '?'], ['mám', '<num>', 'psy', '…', 'a', '„', 'kočku', '“', '.']]
    """
    sentences, sentence = [], []
    ended = False
    for match in TOKEN.finditer(paragraph):
        kind, text = match.lastgroup, match.group()
        if ended and not (kind == "mark" and (text in ENDS or MARK_AS.get(text, text) in CLOSING)):
            # After an end mark a sentence starts with a capital, a quote, a
            # bracket or a dash; a lower-case word, a number or a comma goes
            # on ("např. tak", "atd., a").
            if (kind == "word" and not text[0].islower()) or (kind == "mark" and text in OPENING):
                sentences.append(sentence)
                sentence = []
            ended = False
        if kind == "word":
            sentence.append(text.lower())
        elif kind == "num":
            sentence.append("<num>")
        else:
            mark = "…" if kind == "dots" else MARK_AS.get(text, text)
            sentence.append(mark)
            ended = ended or mark in ENDS
    if sentence:
        sentences.append(sentence)
    return [s for s in sentences if not english(s) and not foreign(s)]


def foreign(tokens):
    """Whether tokens hold English that Czech spells otherwise: a word ending
    in -tion (Czech writes -ce) or two ending in -ing ("scaling, rotating")."""
    words = [t for t in tokens if t[0].isalpha()]
    return any(w.endswith("tion") for w in words) or sum(w.endswith("ing") for w in words) >= 2


def suffix_class(token):
    """A word of three letters or more as its last two, marked by "~"
    ("krásnou" -> "~ou"); a shorter word, a mark, <s>, </s> and <num> as
    themselves."""
    return "~" + token[-2:] if len(token) > 2 and token[0].isalpha() else token


def english(tokens):
    """Whether lower-case tokens are English: two English function words or
    more, or one that is a fifth of the words or more."""
    words = [t for t in tokens if t[0].isalpha()]
    hits = sum(w in ENGLISH for w in words)
    return hits >= 2 or (hits == 1 and 5 >= len(words))


def count(files):
    bigrams, trigrams, suffixes, seen = Counter(), Counter(), Counter(), Counter()
    words = 0
    for deb in files:
        log(f"counting {deb.name}")
        for text in debian_texts(deb):
            for paragraph in paragraphs(IDENTIFIER.sub(" ", text)):
                for sentence in tokens(paragraph):
                    key = "\t".join(sentence)
                    seen[key] += 1
                    if seen[key] > MAX_REPEAT:
                        continue
                    words += len(sentence)
                    seq = ["<s>"] + sentence + ["</s>"]
                    bigrams.update(f"{a}\t{b}" for a, b in zip(seq, seq[1:]))
                    trigrams.update(f"{a}\t{b}\t{c}" for a, b, c in zip(seq, seq[1:], seq[2:]))
                    classes = [suffix_class(t) for t in seq]
                    suffixes.update(f"{a}\t{b}" for a, b in zip(classes, classes[1:]))
    log(f"{words} tokens, {len(bigrams)} pairs, {len(trigrams)} triples")
    return bigrams, trigrams, suffixes


def write(counter, least, output):
    rows = sorted(((key, n) for key, n in counter.items() if n >= least), key=lambda r: (-r[1], r[0]))
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        for key, n in rows:
            f.write(f"{key}\t{n}\n")
    log(f"{output}: {len(rows)} rows")


def main():
    args, files = command_line(__doc__, [
        ("--output-folder", DEFAULT_FOLDER, "where the tables go"),
        ("--bigram-min", BIGRAM_MIN, "prune pairs seen fewer times"),
        ("--trigram-min", TRIGRAM_MIN, "prune triples seen fewer times")])
    if files is None:
        return 3
    bigrams, trigrams, suffixes = count(files[:-1])
    args.output_folder.mkdir(parents=True, exist_ok=True)
    write(bigrams, args.bigram_min, args.output_folder / "bigrams.tsv")
    write(trigrams, args.trigram_min, args.output_folder / "trigrams.tsv")
    write(suffixes, args.bigram_min, args.output_folder / "suffix_bigrams.tsv")
    return 0

if __name__ == "__main__":
    sys.exit(main())
