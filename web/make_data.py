# SPDX-License-Identifier: MIT
"""Makes the dictionary mode's data file for the page from the system's dictionary.

Expands the dictionary with unmunch, has make-data (make_data.cpp on Node.js)
pack the forms by key beside the model's word counts and the binary form of
its language model, with the licence notice as the file's first section, and
gzips the result (the page decompresses it). The notice is also written on
its own, for the site to link to:

    make_data.py --dictionary /usr/share/hunspell/cs_CZ --unmunch /usr/bin/unmunch \\
        --node /usr/bin/node --packer build-web/bin/make-data.js \\
        --model mending/data --counts-notice mending/data/NOTICE \\
        --out build-web/data/dictionary.data --notice-out build-web/data/dictionary-licence.txt
"""

import argparse
import gzip
import subprocess
import tempfile
from pathlib import Path

DEBIAN_COPYRIGHT = Path("/usr/share/doc/hunspell-cs/copyright")
GPL2 = Path("/usr/share/common-licenses/GPL-2")


def package_version():
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", "hunspell-cs"],
                              capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "(version unknown)"


def dictionary_copyright():
    """The stanza of Debian's copyright file for the Czech dictionary."""
    if not DEBIAN_COPYRIGHT.exists():
        return "Files: dictionaries/cs_CZ/*\nCopyright: 2003 Pavel Janík <Pavel@Janik.cz>\nLicense: GPL-2\n"
    stanzas = DEBIAN_COPYRIGHT.read_text(encoding="utf-8").split("\n\n")
    for stanza in stanzas:
        if stanza.startswith("Files: dictionaries/cs_CZ/*"):
            return stanza.strip() + "\n"
    raise SystemExit(f"{DEBIAN_COPYRIGHT} has no stanza for dictionaries/cs_CZ")


def notice(dictionary, counts_notice):
    version = package_version()
    return f"""\
The dictionary data of the (Ri)rozedazoz web page (dictionary.data)

This file is a work of its own, separate from the page's program, which is
released under the MIT licence. It holds:

1. The word forms of the Czech spelling dictionary {dictionary}.dic/.aff as
   Debian's package hunspell-cs {version} installs it, expanded with unmunch
   (package hunspell-tools) and packed by word key. They are distributed under
   the GNU General Public License, version 2 (GPL-2), whose text follows
   below. The dictionary's source is Debian's source package
   libreoffice-dictionaries, folder dictionaries/cs_CZ/:
     apt-get source libreoffice-dictionaries
     https://sources.debian.org/src/libreoffice-dictionaries/
   Debian's copyright entry for it:

{dictionary_copyright()}
2. The tables of the dictionary mode's model, mending/data/word_counts.tsv
   of the project's repository as it is, and bigrams.tsv and trigrams.tsv
   with it in a binary form (the program's own, made from the three):

{counts_notice}
The GNU General Public License, version 2:

{GPL2.read_text(encoding="utf-8")}"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dictionary", required=True, help="path without .dic/.aff")
    parser.add_argument("--unmunch", required=True)
    parser.add_argument("--node", required=True)
    parser.add_argument("--packer", required=True)
    parser.add_argument("--model", required=True, help="folder of the model's tables")
    parser.add_argument("--counts-notice", type=Path, required=True)
    parser.add_argument("--out", type=Path, required=True)
    parser.add_argument("--notice-out", type=Path, required=True)
    args = parser.parse_args()

    args.out.parent.mkdir(parents=True, exist_ok=True)
    text = notice(args.dictionary, args.counts_notice.read_text(encoding="utf-8"))
    with tempfile.TemporaryDirectory(dir=args.out.parent) as work:
        forms = Path(work) / "forms.txt"
        with forms.open("wb") as out:
            subprocess.run([args.unmunch, args.dictionary + ".dic", args.dictionary + ".aff"],
                           stdout=out, stderr=subprocess.DEVNULL, check=True)
        notice_file = Path(work) / "notice.txt"
        notice_file.write_text(text, encoding="utf-8")
        raw = Path(work) / "dictionary.raw"
        subprocess.run([args.node, args.packer, str(forms), args.model, str(notice_file), str(raw)],
                       check=True)
        # mtime 0: the same dictionary gives the same bytes.
        packed = gzip.compress(raw.read_bytes(), compresslevel=9, mtime=0)
    args.notice_out.write_text(text, encoding="utf-8")
    temporary = args.out.with_suffix(".new")
    temporary.write_bytes(packed)
    temporary.replace(args.out)


if __name__ == "__main__":
    main()
