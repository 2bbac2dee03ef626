# SPDX-License-Identifier: MIT
"""The Czech texts bench/fix_accuracy.py measures: which packages and files,
how they are fetched and checked, and the plain text made of each.

    texts = texts_of(HELD_OUT)      # {"literary": "…", "dialogue": "…", "technical": "…"}
    texts = texts_of(DEV)           # the development texts

Held-out texts, chosen before any tuning and never among the count sources
(a package that is one of them is refused):
  literary:  fortunes-cs, the Czech files zemeplocha, jerome, pratchett,
             stopar, citace (conversational and literary prose);
  dialogue:  the Czech lines of the dialogues of fillets-ng-data (the
             dialogue of fillets-ng-data-cs, whose package holds only its
             recordings), one line a line, the levels but every fourth;
  technical: speech-dispatcher-doc-cs and speechd-el-doc-cs (info manuals).
Development texts, studied and tuned on (the held-out texts are only
measured): the other fortunes-cs files, every fourth level of the
dialogues (levels sorted by name, the fourth, eighth, …), technical Czech
from the Czech HTML of installation-guide-amd64 (its untranslated English
paragraphs left out) and the Czech help pages of gnome-user-docs (their
credits left out), paragraphs wrapped at 72 columns and followed by a blank
line, headings underlined and code between ‘ and ’ as in an info manual,
and the Czech tutorials of emacs-common and vim-runtime as they stand.
Each package is fetched with `apt-get download` into the cache folder and
unpacked there, never installed, and checked against the sha256 in PINNED.
"""

import fcntl
import gzip
import hashlib
import html
import os
import re
import subprocess
import sys
import textwrap
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
from czech_sources import SOURCE_PACKAGES  # noqa: E402

CACHE = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "rozedazoz-heldout"
DIALOGUES = "usr/share/games/fillets-ng/script/*/dialogs_cs.lua"
HELD_OUT = {
    "literary": ("fortunes-cs", ["usr/share/games/fortunes/cs/" + n
                                 for n in ("zemeplocha", "jerome", "pratchett", "stopar", "citace")]),
    "dialogue": ("fillets-ng-data", [DIALOGUES]),
    "technical": ("speech-dispatcher-doc-cs speechd-el-doc-cs",
                  ["usr/share/info/speech-dispatcher-cs.info.gz", "usr/share/info/speechd-el.cs.info.gz"]),
}
DEV = {
    "literary-dev": ("fortunes-cs", ["usr/share/games/fortunes/cs/" + n
                                     for n in ("parkinson", "murphy", "guth", "ignac", "josef", "citat")]),
    "dialogue-dev": ("fillets-ng-data", [DIALOGUES]),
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
    "fillets-ng-data_1.0.1-1.1_all.deb": "25de89afd8b1adf7bcace8290248a6a22c89cd42300317e69000e162c032cf84",
    "speech-dispatcher-doc-cs_0.11.4-2_all.deb": "67b540a394ca7af129dc860071858a82f88ae3c2c3ce97234fceb6638600faaf",
    "speechd-el-doc-cs_2.11-2_all.deb": "dc959e71e497f0b3e5e96224d84d6769dbc5d0df0ea44449ed0e602b69bf526e",
    "installation-guide-amd64_20230508+deb12u1_all.deb":
        "812c43e1dc906daf671e3efe953dc023205c238e5bd5a3021ce4ca142793573a",
    "gnome-user-docs_43.0-2_all.deb": "0d635a840747958ca84da778b40d341f1155603851f922c9a171f5a181d6a39f",
    "emacs-common_1%3a28.2+1-15+deb12u4_all.deb": "35a9075085d83962841c50289d7ae25e2075cffeadf5c2df78f9c76ad51ee9cf",
    "vim-runtime_2%3a9.0.1378-2+deb12u2_all.deb": "6a3dd2317a593742cb247f3494d986b3127887dbe1449253b8efa6112289854e",
}
CZECH_LETTER = re.compile("[áčďéěíňóřšťúůýž]", re.IGNORECASE)


def fetch(packages):
    # Two runs at once would unpack into the same folder: the second waits.
    CACHE.mkdir(parents=True, exist_ok=True)
    with open(CACHE / ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return fetch_locked(packages)


def fetch_locked(packages):
    root = CACHE / "root"
    for package in packages.split():
        if package in SOURCE_PACKAGES:
            sys.exit(f"{package} is a word-count source: it cannot be held out")
        CACHE.mkdir(parents=True, exist_ok=True)
        deb = CACHE / next(name for name in PINNED if name.split("_")[0] == package)
        if not deb.exists():
            version = deb.name.split("_")[1].replace("%3a", ":")
            subprocess.run(["apt-get", "download", "-q", f"{package}={version}"], cwd=CACHE, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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


def dialogue_text(path):
    """The Czech lines of a level's dialogue, one a line."""
    text = path.read_text(encoding="utf-8", errors="replace")
    lines = (re.sub(r'\\(.)', r"\1", m.group(1)) for m in re.finditer(r'dialogStr\("((?:[^"\\]|\\.)*)"\)', text))
    return "".join(" ".join(line.split()) + "\n" for line in lines if line.strip())


def dialogue_levels(name, paths):
    """Of the levels sorted by name, every fourth is for development."""
    development = name.endswith("-dev")
    return [p for i, p in enumerate(paths) if (i % 4 == 3) == development]


def texts_of(table):
    texts = {}
    for name, (packages, files) in table.items():
        root = fetch(packages)
        paths = [p for f in files for p in sorted(root.glob(f))]
        if name.startswith("dialogue"):
            paths = dialogue_levels(name, paths)
        texts[name] = "".join(html_text(p) if p.suffix == ".html" else mallard_text(p) if p.suffix == ".page"
                              else tutorial_text(p) if "tutor" in p.name.lower()
                              else dialogue_text(p) if p.suffix == ".lua" else read_text(p)
                              for p in paths)
    return texts
