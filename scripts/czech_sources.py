# SPDX-License-Identifier: MIT
"""The Czech texts the dictionary mode's tables are counted from: which
packages, how they are fetched and checked, and the text each file holds.

    files = fetch(cache, offline=False)       # checked paths, None if offline and missing
    for deb in files[:-1]:
        for text in debian_texts(deb):        # one document at a time, plain text
            ...

mending/data/NOTICE lists the versions and licences. Every file is checked
against its sha256 below before it is read; a file that does not match stops
the script. A package kept apart for measuring (HELD_OUT, DEVELOPMENT) is
refused as a source.
"""

import argparse
import gettext
import gzip
import hashlib
import html
import io
import os
import re
import struct
import subprocess
import sys
import tarfile
from pathlib import Path

DEFAULT_CACHE = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "rozedazoz-sources"

# (file name, sha256). The Debian files are those of Debian 12. Of a package
# that ships many languages only the Czech files are read (CZECH_PATH).
DEBIAN_SOURCES = [
    ("manpages-cs_4.18.1-1_all.deb", "2c3c32887089fe16b173073cbd72fd5f000911f1b9b8f384f3f46e01fce39791"),
    ("manpages-cs-dev_4.18.1-1_all.deb", "ad1e0640a4591b5c88bc115d4fe438c800d18e2d481324aefd658bea57bdd273"),
    ("aptitude-doc-cs_0.8.13-5_all.deb", "f59740b663c1606af76a63dcf26073eeeaa3be1a0d658cafe8d242b6ac137143"),
    ("libreoffice-help-cs_4%3a7.4.7-1+deb12u14_all.deb",
     "9fcbf9b3cbbc1370d827d5bc59df0227fa95bdf3b5628b907ef5fb4d8d55be6a"),
    ("lilypond-doc-html-cs_2.24.1-2_all.deb", "5e7c9df29169cae08bc749b9fb137d4d18c55f08fd8c9c648e0fd3c5793e6ab2"),
    ("gimp-help-cs_2.10.34-2_all.deb", "c73a5575b7562152da82f7f0a37b1b4d896d3e67209fac5c447e2287dcdbea6d"),
    # Games' campaign and dialogue texts, applications' messages, a
    # dictionary of foreign words.
    ("wesnoth-1.16-data_1%3a1.16.9-1_all.deb", "1012b964bd412a6770685e3324ae3b61e176caff7846192d1ee63d55cd621e26"),
    ("wesnoth-1.16-did_1%3a1.16.9-1_all.deb", "774619f5aaeb7eb4c848e1cc1758795a8c58e96bd270cceecc9d847dbcc769b3"),
    ("wesnoth-1.16-dm_1%3a1.16.9-1_all.deb", "1997ad4d91e8de36415db2a3445904288f588a76d75111222d2aace409ace5c6"),
    ("wesnoth-1.16-dw_1%3a1.16.9-1_all.deb", "47982e08b2a5d5fd79f400a5453f32c6d7dd56f2ccc10412a9e47dec8a9b3ca4"),
    ("wesnoth-1.16-ei_1%3a1.16.9-1_all.deb", "687abe111ee662b7324336ddadc209758f68d2eeb1ccbf630238f27a0e3c6404"),
    ("wesnoth-1.16-httt_1%3a1.16.9-1_all.deb", "05b16a3f8f8204278794aae14d8e6a7c95d2b2faef7337c4997c827a146d1bbd"),
    ("wesnoth-1.16-l_1%3a1.16.9-1_all.deb", "5383c79046df6121929bc36a8ec3f970ab4cf9c1239ed9b31868201c27f4266d"),
    ("wesnoth-1.16-low_1%3a1.16.9-1_all.deb", "2f304551b97b7fb76a2adb5ad8ffcac3e78476bc8ade17532c90714065c9bf9f"),
    ("wesnoth-1.16-nr_1%3a1.16.9-1_all.deb", "13edcf1bdd23708f531ba81c67100c5800363a119f10155c7f9e146fe7dced34"),
    ("wesnoth-1.16-sof_1%3a1.16.9-1_all.deb", "b6f1ddffdbd1a977f3965dae944e4fb11c147627471f1cfc71c92d1e69efb555"),
    ("wesnoth-1.16-sota_1%3a1.16.9-1_all.deb", "fa44304ff53d259f3c5fe13c03cb8166e55e9c307807d1a5663048c396645ba6"),
    ("wesnoth-1.16-sotbe_1%3a1.16.9-1_all.deb", "877a2f4a7fd8df54fd3b4561ffbd5fa95d0390d7c7372f3cb66367c8007918cb"),
    ("wesnoth-1.16-thot_1%3a1.16.9-1_all.deb", "79d9ec6e43300ea9f41295ccf3fb451e8eeaefc17007123f65d77eb05cb88695"),
    ("wesnoth-1.16-trow_1%3a1.16.9-1_all.deb", "b5009e964ac7157a46d50de911e4f56f5bb4389d60b82a513b5f382671d180d7"),
    ("wesnoth-1.16-tsg_1%3a1.16.9-1_all.deb", "38b5f564253b8e0d9c093b2b7c58aabfef24f688968d9cbaf42abfc1e76d8288"),
    ("wesnoth-1.16-ttb_1%3a1.16.9-1_all.deb", "d0d45693665305191488553ade8dc1d0aa26ab17d4bffae3bf6969db4a766329"),
    ("wesnoth-1.16-utbs_1%3a1.16.9-1_all.deb", "81e05717bebbfb6348c0bed2cd6ce2560c4fd9205ed419c2e7bc039b4a70e228"),
    ("freedroidrpg-data_1.0-1_all.deb", "16c3cfeb82b1ec20c98493bbe1de2e356bd1aec832845630a5a7f12e303baa2b"),
    ("widelands-data_2%3a1.1-3_all.deb", "0e23d645b15bcfb9e3bcae0de9bc1bdfa75a6ecb36b2e449759d6eb0b4bbd8fb"),
    ("freeciv-data_3.0.6-1+deb12u1_all.deb", "278bed022b87408ca9923aa727bef3d6c97875c811723e93ff95dded1b9b76b2"),
    ("crawl-common_2%3a0.28.0-1.1_all.deb", "50c8f0091ba88538dde6585e5eddba02677bfe94d3ee4dc90a5bd3a788650f59"),
    ("gcompris-qt-data_3.1-2_all.deb", "e9cf06ab2105529068df73085784e835d2ff03f870d2a8091f09125d40abac9f"),
    ("gramps_5.1.5-1_all.deb", "77875e0983e97498e91a14b4fd4033998146a582c7932a993cf268929a9fda6b"),
    ("iso-codes_4.15.0-1_all.deb", "b1beb869303229c38288d4ddacfd582c91f594759b5767c9cecebd87f16ff70e"),
    ("stellarium-data_0.22.2-1_all.deb", "45aaebf39a814acbd6dcccea058c2f5651bcb5635599da03a215feeb51f4d5a5"),
    ("libreoffice-l10n-cs_4%3a7.4.7-1+deb12u14_all.deb",
     "2add67cb5f19009912e5b77c5f1c34807cc40889c12f4c25e9fbefb505c9d0c4"),
    ("stardict-czech_20171101-1_all.deb", "e338be2c58acfc8c44ac3ed440f25bc7d8b23fb81b32aae72cbce129165ee051"),
]
# The packages all of whose text is Czech.
ALL_CZECH = {"manpages-cs", "manpages-cs-dev", "aptitude-doc-cs", "libreoffice-help-cs", "lilypond-doc-html-cs",
             "gimp-help-cs", "stardict-czech"}
NPM_SOURCE = ("zxcvbn-ts-language-cs-3.0.1.tgz", "09a49378a0af1f8c6d30b626646a84e31376e52824cd651379350a087d540012")
NPM_PACKAGE = "@zxcvbn-ts/language-cs@3.0.1"

SOURCE_NAMES = [name for name, _ in DEBIAN_SOURCES] + [NPM_SOURCE[0]]
SOURCE_PACKAGES = sorted({name.split("_")[0] for name, _ in DEBIAN_SOURCES})

# Kept apart for measuring (bench/fix_accuracy.py): never a source. The
# dialogue of fillets-ng-data-cs is in fillets-ng-data.
HELD_OUT = {"fortunes-cs", "fillets-ng-data-cs", "fillets-ng-data", "speech-dispatcher-doc-cs", "speechd-el-doc-cs"}
DEVELOPMENT = {"installation-guide-amd64", "gnome-user-docs", "emacs-common", "vim-runtime"}

# A file of a many-language package is Czech when a folder of its path or
# its name says so: locale/cs/, titles/cs/, description.cs.utf8,
# manual.cs.html.
CZECH_PATH = re.compile(r"/cs(?:_CZ)?/|[/._]cs(?:_CZ)?\.[a-z0-9]+$")
# Names of craters and other features, most of them Latin.
NOT_TEXT = ("planetary-features",)

CODE_OPEN, CODE_CLOSE = "\ue000", "\ue001"
HTML_CODE = re.compile(r'(?is)<(code|tt|kbd|samp|var)\b[^>]*>(.*?)</\1\s*>'
                       r'|<span class="(?:literal|input)"[^>]*>(.*?)</span\s*>')


def log(message):
    print(message, file=sys.stderr, flush=True)


def refuse_kept_apart(packages):
    """Stops the script when a package kept apart for measuring is a source."""
    for package in packages:
        if package in HELD_OUT or package in DEVELOPMENT:
            sys.exit(f"{package} is kept apart for measuring: it cannot be a source")


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def fetch(cache, offline):
    """Returns the checked source files (the npm package last), fetching what
    is missing unless offline (then None)."""
    refuse_kept_apart(SOURCE_PACKAGES)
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
            command = ["apt-get", "download", "-q", name.split("_")[0] + "=" + debian_version(name)]
        log(" ".join(command))
        subprocess.run(command, cwd=cache, check=True, stdout=subprocess.DEVNULL)
    for name, digest in wanted:
        actual = sha256(cache / name)
        if actual != digest:
            sys.exit(f"{cache / name}: sha256 {actual}, expected {digest}")
    return [cache / name for name, _ in wanted]


def command_line(description, outputs):
    """The options of a script that counts from the sources: --cache,
    --offline and `outputs`, (flag, default, help) each; returns the parsed
    options and the fetched files, or None for the files when they are not
    cached and --offline says not to fetch them (the script then exits 3)."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cache", type=Path, default=DEFAULT_CACHE, help="folder of the fetched sources")
    parser.add_argument("--offline", action="store_true", help="use cached sources only; exit 3 when one is missing")
    for flag, default, text in outputs:
        parser.add_argument(flag, type=type(default), default=default, help=text)
    args = parser.parse_args()
    files = fetch(args.cache, args.offline)
    if files is None:
        log(f"sources not cached in {args.cache}")
    return args, files


def debian_version(name):
    return name.split("_")[1].replace("%3a", ":")


def html_text(data):
    text = re.sub(r"(?is)<(script|style|head)\b[^>]*>.*?</\1\s*>", "", data)
    # The help pages' block for their writers: "This page is: …".
    text = re.sub(r'(?is)<div id="DEBUG"[^>]*>.*?</div\s*>', "", text)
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


# In a program's messages: placeholders ("%s", "%1$d", "{name}", "$unit.name",
# "@NAME@"), the marks of access keys ("~Soubor", "_Otevřít", "&Konec") and
# markup ("<b>", "<span color=…>").
PLACEHOLDER = re.compile(r"%[A-Z][A-Z0-9_]+%?|%(?:\d+\$)?[-+ #0]*\d*(?:\.\d+)?[a-zA-Z]|\{[^{}\s]*\}|\$[\w.]+\|?|@\w+@")
ACCESS_KEY = re.compile(r"(?<![\w~_&])[~_&](?=\w)")


def message_text(message):
    message = PLACEHOLDER.sub(" ", message)
    message = re.sub(r"<[^<>]*>", " ", message)
    message = html.unescape(message)
    return ACCESS_KEY.sub("", message).replace("~", "")


def mo_messages(data):
    """The translations of a gettext catalogue, each a text of its own."""
    catalogue = gettext.GNUTranslations(io.BytesIO(data))._catalog  # noqa: SLF001 (the parsed table)
    for key in sorted(catalogue, key=str):
        if key != "" and catalogue[key]:
            yield message_text(catalogue[key])


def qm_messages(data):
    """The translations of a Qt catalogue (.qm): in its messages block, each
    translation is tag 3, a 32-bit length and UTF-16 big-endian text."""
    position = 16  # the magic number
    while position + 5 <= len(data):
        tag, length = data[position], struct.unpack(">I", data[position + 1:position + 5])[0]
        position += 5
        if tag == 0x69:
            yield from qm_translations(data[position:position + length])
        position += length


def qm_translations(block):
    position = 0
    while position < len(block):
        tag = block[position]
        position += 1
        if tag == 1:  # end of a message
            continue
        if tag in (3, 2, 4):  # translation, old 16-bit source and context
            length = struct.unpack(">I", block[position:position + 4])[0]
            position += 4
            if length == 0xFFFFFFFF:
                continue
            if tag == 3:
                yield message_text(block[position:position + length].decode("utf-16-be", "replace"))
            position += length
        elif tag in (6, 7, 8):  # source text, context, comment: 8-bit
            length = struct.unpack(">I", block[position:position + 4])[0]
            position += 4 + length
        elif tag == 5:  # obsolete: a 32-bit number
            position += 4
        else:
            return


def po_messages(data):
    """The translations of a gettext source catalogue (.po), each a text of
    its own; the header and untranslated messages left out."""
    entry, field = {}, None
    for line in data.splitlines() + [""]:
        line = line.strip()
        keyword = line.split(" ", 1)[0] if line[:1].isalpha() else None
        if (not line or keyword in ("msgctxt", "msgid")) and "msgstr" in entry:
            if "".join(entry.get("msgid", [])) and "".join(entry["msgstr"]):
                yield message_text("".join(entry["msgstr"]))
            entry, field = {}, None
        if keyword:
            # The first plural form stands for the message; the others are left out.
            field = entry.setdefault("msgstr" if keyword in ("msgstr", "msgstr[0]") else keyword, [])
        if field is not None and '"' in line and not line.startswith("#"):
            field.append(unquote(line[line.index('"'):]))


def unquote(quoted):
    text = quoted.strip()[1:-1]
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": " "}.get(m.group(1), m.group(1)), text)


def lua_texts(data):
    """The texts of a script: its long strings ("text = [[ … ]]", the titles
    of a game) and the translations of a table ('["Fire!"] = "Pal!"')."""
    for match in re.finditer(r"\[\[(.*?)\]\]", data, re.S):
        yield message_text(match.group(1))
    for match in re.finditer(r'^\s*\["(?:[^"\\]|\\.)*"\]\s*=\s*("(?:[^"\\]|\\.)*")', data, re.M):
        yield message_text(unquote(match.group(1)))


def plain_texts(data):
    """A plain text: the lines of its markup (";" comments, "%%%%" between
    entries) left out, a key before "=" taken off."""
    lines = (re.sub(r"^[\w:.]+=", "", line) for line in data.splitlines()
             if not line.startswith((";", "%", "#")))
    yield "\n".join(lines)


def dictionary_text(data):
    """The definitions of a dictionary: the pronunciations in brackets left out."""
    return html_text(re.sub(r"\[<i>.*?</i>\]", "", data))


def member_texts(name, data, package):
    if "/man/" in name and package in ALL_CZECH:
        yield roff_text(data.decode("utf-8", "replace"))
    elif name.endswith((".html", ".htm", ".xhtml")):
        yield html_text(data.decode("utf-8", "replace"))
    elif name.endswith(".mo"):
        yield from mo_messages(data)
    elif name.endswith(".po"):
        yield from po_messages(data.decode("utf-8", "replace"))
    elif name.endswith(".txt"):
        yield from plain_texts(data.decode("utf-8", "replace"))
    elif name.endswith(".qm"):
        yield from qm_messages(data)
    elif name.endswith(".lua"):
        yield from lua_texts(data.decode("utf-8", "replace"))
    elif name.endswith(".utf8"):
        yield html_text(data.decode("utf-8", "replace"))
    elif name.endswith(".dict"):
        yield dictionary_text(data.decode("utf-8", "replace"))


def debian_texts(deb):
    """The Czech texts of one package, one document or message at a time, in
    the order of the package's archive."""
    package = deb.name.split("_")[0]
    refuse_kept_apart([package])
    unpack = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", str(deb)], stdout=subprocess.PIPE)
    with tarfile.open(fileobj=unpack.stdout, mode="r|") as tar:
        for member in tar:
            if not member.isfile():
                continue
            name = member.name
            if package not in ALL_CZECH and not CZECH_PATH.search(name.removesuffix(".gz").removesuffix(".dz")):
                continue
            if any(part in name for part in NOT_TEXT):
                continue
            if "/doc/" in name and not name.endswith((".html", ".htm")):
                continue  # changelogs and copyright files
            data = tar.extractfile(member).read()
            if name.endswith((".gz", ".dz")):
                data = gzip.decompress(data)
                name = name[:-3]
            yield from member_texts(name, data, package)
    unpack.stdout.close()
    if unpack.wait() != 0:
        sys.exit(f"dpkg-deb could not unpack {deb}")
