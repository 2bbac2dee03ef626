# SPDX-License-Identifier: MIT
"""The Czech corpus the benchmarks run on, made from Debian packages.

Manual pages, fortunes and the help of aptitude, LibreOffice, LilyPond and GIMP
are fetched with `apt-get download` and unpacked into the work folder (never
installed); their text is kept line by line where every cased letter is one of
the engine's 66 case pairs (so that GNU sed's case folding and the engine's
agree on it), until at least 10 MB. Made once: build_corpus returns the file
when it is already there.

    from czech_corpus import build_corpus
    corpus = build_corpus(Path("build/bench"))   # build/bench/corpus.txt
"""

import gzip
import html
import re
import subprocess
import sys
from pathlib import Path

PACKAGES = [
    "manpages-cs",
    "manpages-cs-dev",
    "fortunes-cs",
    "aptitude-doc-cs",
    "libreoffice-help-cs",
    "lilypond-doc-html-cs",
    "gimp-help-cs",
]
MIN_CORPUS = 10 * 1000 * 1000

# The 66 case pairs of the engine: a-z and the 40 accented pairs.
ACCENTED_SMALL = "áâăäąćçčďđéęëěíîĺľłńňóôőöŕřśşšţťúůűüýźżž"
PAIRED = set("abcdefghijklmnopqrstuvwxyz" + ACCENTED_SMALL)
PAIRED |= {c.upper() for c in PAIRED}


def log(message):
    print(message, file=sys.stderr, flush=True)


def fetch(work):
    """Downloads and unpacks the packages into work/root (once)."""
    debs = work / "debs"
    root = work / "root"
    debs.mkdir(parents=True, exist_ok=True)
    for package in PACKAGES:
        if not list(debs.glob(package + "_*.deb")):
            log(f"apt-get download {package}")
            done = subprocess.run(["apt-get", "download", "-q", package], cwd=debs,
                                  capture_output=True, text=True)
            if done.returncode != 0:
                sys.exit(f"apt-get download {package} failed (run apt-get update?):\n"
                         + done.stderr)
    marker = root / ".unpacked"
    if not marker.exists():
        for deb in sorted(debs.glob("*.deb")):
            subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
        marker.touch()
    return root


INLINE_TAGS = r"(?:a|span|em|strong|b|i|u|code|tt|kbd|var|samp|abbr|sub|sup|small|big|font|img)"


def html_text(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    text = re.sub(r"(?is)<(script|style|head)\b[^>]*>.*?</\1\s*>", "", text)
    text = re.sub(r"(?is)</?" + INLINE_TAGS + r"\b[^>]*>", "", text)
    text = re.sub(r"<[^>]+>", "\n", text)
    return html.unescape(text)


def roff_text(data):
    lines = []
    for line in data.splitlines():
        if line.startswith((".", "'")):
            continue
        line = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", line)
        line = line.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")
        line = re.sub(r"\\\(..|\\\[[^]]*\]", "", line)
        lines.append(line)
    return "\n".join(lines)


def sources(root):
    for path in sorted((root / "usr/share/man/cs").rglob("*.gz")):
        yield roff_text(gzip.decompress(path.read_bytes()).decode("utf-8", "replace"))
    fortunes = root / "usr/share/games/fortunes/cs"
    for path in sorted(fortunes.iterdir()) if fortunes.is_dir() else []:
        if path.suffix in (".dat", ".u8") or "-sk" in path.name or path.is_symlink():
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        yield "\n".join(line for line in text.splitlines() if line != "%")
    for folder in ["usr/share/doc/aptitude/html/cs", "usr/share/libreoffice/help/cs",
                   "usr/share/doc/lilypond", "usr/share/gimp/2.0/help/cs"]:
        for path in sorted((root / folder).rglob("*.html")):
            if folder.endswith("lilypond") and not path.name.endswith(".cs.html"):
                continue  # the Czech pages only
            yield html_text(path)


def cases_agree(line):
    """True when every cased character of the line is one of the 66 pairs."""
    for c in line:
        if c in PAIRED or (c.lower() == c and c.upper() == c):
            continue
        return False
    return True


def build_corpus(work):
    corpus = work / "corpus.txt"
    if corpus.exists() and corpus.stat().st_size >= MIN_CORPUS:
        return corpus
    root = fetch(work)
    kept = []
    size = 0
    for text in sources(root):
        for line in text.split("\n"):
            line = " ".join(line.split())
            if line and "\ufffd" not in line and cases_agree(line):
                kept.append(line)
                size += len(line.encode()) + 1
    if size < MIN_CORPUS:
        sys.exit(f"the corpus has only {size} bytes; expected at least {MIN_CORPUS}")
    corpus.write_text("\n".join(kept) + "\n", encoding="utf-8")
    return corpus
