# SPDX-License-Identifier: MIT
"""Czech as people type it, made from a plain Czech text, and what of it
comes back: bench/fix_accuracy.py's measures of typed text.

    czech = czech_lines(text)                         # its English lines left out
    typed = stripped("Řekl, že přijde.")              # "rekl, ze prijde."
    chat, typed_in = with_emoticons(typed, seed=26)   # ":D" etc. after some sentences
    typed_accuracy(original, mended)                  # (all words %, accented words %, accented words)
    emoticons_back(typed_in, mended)                  # emoticons that came back exactly as typed

The emoticons and where they go are fixed by the seed: after a sentence's
closing mark (. ! ? …) followed by a space or the line's end, one sentence in
four gets one, in half of those in place of the mark ("prijde :D"), in the
other half after it ("prijde. :D").
"""

import difflib
import random
import re
import sys
import unicodedata
from collections import Counter
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
from make_language_model import english  # noqa: E402

WORD = re.compile(r"[^\W\d_]+")
CZECH_LETTER = re.compile("[áčďéěíňóřšťúůýž]", re.IGNORECASE)
EMOTICONS = [":D", "xD", "XD", "<3", ":P", ";-)", "^^", ":-)", ":)", ";)", ":(", ":-D", "xDDD", ":-P", ":O",
             "<333", ":-(", "8-)", ":p", "=)"]
SENTENCE_END = re.compile(r"[.!?…](?=\s|$)")


def czech_lines(text):
    """The lines of a text that are Czech: English ones left out (as the
    counts leave them out, or with no Czech letter between two such lines:
    a licence's untranslated text), and so are lines whose letters were
    lost (U+FFFD)."""
    lines = text.split("\n")
    marked = [english(WORD.findall(line.lower())) for line in lines]
    for i, line in enumerate(lines):
        if 0 < i < len(lines) - 1 and marked[i - 1] and marked[i + 1] and not CZECH_LETTER.search(line):
            marked[i] = True
    return "\n".join(line for line, out in zip(lines, marked) if not out and "\ufffd" not in line)


def stripped(text):
    """Every diacritic taken off, lower-cased: Czech as most chat is typed."""
    return "".join(c for c in unicodedata.normalize("NFD", text) if not unicodedata.combining(c)).lower()


def with_emoticons(text, seed):
    """The text with emoticons after some sentences, and per line the
    emoticons put into it."""
    chance = random.Random(seed)
    lines, typed_in = [], []
    for line in text.split("\n"):
        put = []

        def emoticon(match):
            if chance.random() >= 0.25:
                return match.group()
            face = chance.choice(EMOTICONS)
            put.append(face)
            return " " + face if chance.random() < 0.5 else match.group() + " " + face

        lines.append(SENTENCE_END.sub(emoticon, line))
        typed_in.append(put)
    return "\n".join(lines), typed_in


def emoticons_back(typed_in, mended):
    """How many of the emoticons put into each line stand in the mended line
    as they were typed, between white space."""
    mended_lines = mended.split("\n")
    assert len(mended_lines) == len(typed_in), "line counts differ"
    back = 0
    for put, line in zip(typed_in, mended_lines):
        found = Counter(line.split())
        back += sum(min(n, found[face]) for face, n in Counter(put).items())
    return back


def typed_accuracy(original, mended):
    """Share of the original's words found in order in the mended lines,
    lower-cased, of all words and of those that carry a diacritic."""
    right = total = right_accented = accented = 0
    mended_lines = mended.split("\n")
    original_lines = original.split("\n")
    assert len(original_lines) == len(mended_lines), "line counts differ"
    for a, b in zip(original_lines, mended_lines):
        wa, wb = [w.lower() for w in WORD.findall(a)], [w.lower() for w in WORD.findall(b)]
        marked = [bool(CZECH_LETTER.search(w)) for w in wa]
        total += len(wa)
        accented += sum(marked)
        for block in difflib.SequenceMatcher(None, wa, wb, autojunk=False).get_matching_blocks():
            right += block.size
            right_accented += sum(marked[block.a:block.a + block.size])
    return 100.0 * right / total, 100.0 * right_accented / max(accented, 1), accented
