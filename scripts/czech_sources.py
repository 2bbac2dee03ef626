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
    # Games' rules, tutorials and encyclopaedias.
    ("aisleriot_1%3a3.22.23-1_amd64.deb", "4aa432d5b5512274aacebc292aefd423850055b8c558ec7e9602fed57294f7ce"),
    ("gbrainy_1%3a2.4.6-1_amd64.deb", "a65e83ee929f07b0df9cc9aabb9b5341fad149c43fe111fca4c729afdb024417"),
    ("megaglest-data_3.13.0-3_all.deb", "ed4783d9fc78e201a548b266f7c30325eb16cfd58a20bf4597dd6e622f84a07e"),
    ("ufoai-misc_2.5-7_all.deb", "a0e9620fd9dd0238955d2da1ca3eaa1b1b89c1cb0bef7d7e2b46dd67dbd1df2c"),
    ("iagno_1%3a3.38.1-2_amd64.deb", "e3c2695b0a654974813add72569826f3c7d96314c0bd48db82a08d143f54c2fe"),
    ("gnome-chess_1%3a43.1-1_amd64.deb", "1d1c6128d9935aeb4f95bd4ca645ac09c963175240a5c8180a01101684e6c13b"),
    ("gnome-sudoku_1%3a43.1-1_amd64.deb", "499506d8591f2f7e3a3a57a66b99eb2aa2d06b76df820ea7094aaa7e11548bb5"),
    ("gnome-robots_1%3a40.0-2_amd64.deb", "920e4d142b84b4a6fc9ce0ce3bb8195e64a325a5bc8401e771b776f170ffda64"),
    ("gnome-mahjongg_1%3a3.38.3-2_amd64.deb", "de3bb63136799832ad8f1b21e91b0822464a867466d8112b4de9db8f49a83546"),
    ("gnome-taquin_3.38.1-2+b1_amd64.deb", "2575016bb346c1380fe686408d95c8b48f5a364e8daa2e3f277811c2808d7a4e"),
    ("gnome-tetravex_1%3a3.38.2-3_amd64.deb", "3bbc8bd3276927ff1b129b0684d577d18023c2833ec85a8383dc5c7398dee7db"),
    ("gnome-nibbles_1%3a3.38.2-2+b1_amd64.deb", "6e8c149c1e058a3675a91e3ce450d8f56d37098e6935c1538b4d66ffa6590c44"),
    ("five-or-more_1%3a3.32.3-1_amd64.deb", "68ec2a4e6237f5a9b0f867c017007028cff8f41520280b9e1f73a04d36d29c7d"),
    ("gnome-mines_1%3a40.1-1_amd64.deb", "c501aaf2c77147a8b2749eb3d0defadbc6556f089a6fbb4fe0da44e4e4e472e4"),
    ("quadrapassel_1%3a40.2-1_amd64.deb", "8de723727de1a6a6a85523deade9325d662442b923b0a6900d21dda04a917622"),
    ("four-in-a-row_1%3a3.38.1-1+b1_amd64.deb", "5ce8c6cd9d13aff4045c12009571d20b6a03dd5929a082baf6ccf797e5245d29"),
    # Applications' help (Mallard and DocBook pages) and messages.
    ("evolution-common_3.46.4-2+deb12u1_all.deb", "52e3a67ba3f2815fa864f600f5e3c2afd6ebc0b3487b50525df75006d4172b46"),
    ("orca_43.1-1_all.deb", "006e892197f2fbc7ed6ddbcd32c9e5e41200bc18fc0d373d4f4d6405fa57618f"),
    ("shotwell-common_0.30.17-1_all.deb", "2d40611f6fe255b5c079cfe44a1943dfbcd1c88b27acf472d53ed935f67fb904"),
    ("pitivi_2022.06-1+b1_amd64.deb", "17d47a18848edad8a48154bea3c4e1d2614c82c1ac247f9bf6d9329daa7e305c"),
    ("evince-common_43.1-2+deb12u1_all.deb", "777ea7d094db2acd7b385e272b0ba6cf03c7e45d574e6f2c689b507de3d95dbb"),
    ("gedit-common_44.2-1_all.deb", "3d9446b4ddcc7db0df41d9ee7f71b60a1d29ad688b6acbe04fe6fbea3461d5ef"),
    ("gnome-terminal-data_3.46.8-1_all.deb", "7702598bf2f81b6ec713d14867e367d9f5f2f91580c233db0dadc4c31c2f227d"),
    ("seahorse_43.0-1_amd64.deb", "9568f42e1587c556f90143fdc252b6dc99276684a4da140b07607efb583968d4"),
    ("gnote_43.1-1_amd64.deb", "b9e9c163e011c3d93769d07b6a6876a3c8edeb36e8d0cbd4d4f65cd08daf91f8"),
    ("brasero-common_3.12.3-2_all.deb", "567f50e06ced514710ba95200686e39ce4eef89623b72775de87ac0f5677e0ab"),
    ("epiphany-browser-data_43.1-1_all.deb", "6577aed576ec670fa33ee70a4001d1200cf1cf80745bc58267aa273488cc24fd"),
    ("gnome-system-monitor_42.0-2_amd64.deb", "fb6f0c54b9af1a17e1d047dccbe4a8df6b54fe2cde4cb6a214d78dabbee3ea68"),
    ("eog_43.2-1+deb12u1_amd64.deb", "986338ef28f9dc57141f11c27df27b453f95bbe460d44f4a9ec6c7d815e9ccc2"),
    ("gnome-builder_43.6-3_amd64.deb", "bb0d3db785687b6f4f2a72558d0836d4a58824e6cd066255572c3dd3e7cee047"),
    ("gnome-software-common_43.5-1~deb12u2_all.deb",
     "eea880e5fbf282d281f9e2e5fca7217763733ceb76076a597ab049a0cff6efa5"),
    ("accerciser_3.40.0-2_all.deb", "edd2f62d85d6a91e3ecf44ba130e0fbac4286caf1dc0a9352a68cded8a1c6404"),
    ("gnome-disk-utility_43.0-1_amd64.deb", "39f4cbc4a5aa12844c004706edae49d88a3ab320c8cfd76c5ae9674060e7a381"),
    ("gnome-boxes_43.2-1_amd64.deb", "64597f81b5492fbdb18d97e53b45ad376d247d7a993f2daf41c6474c5cef62f5"),
    ("gnome-calculator_1%3a43.0.1-2_amd64.deb", "395526cc25086a0ad15cdcd6daf403e5eb542cfe494de743e2e9394c39a0f065"),
    ("zenity-common_3.44.0-1_all.deb", "aa1ed5d687a6ec6563103e3005cc9329c39ca76f86154a7b5e9bbc5ba94f40ae"),
    ("rhythmbox-data_3.4.6-2_all.deb", "9eb244e46496ee6f7f0710d82a62b6fa1129e08eff198022a914f6b621c91a70"),
    ("deja-dup_44.0-2_amd64.deb", "6f110c4652034bd9a1ed228d50945494514548d561e05c5fbb9897277c2d2b72"),
    ("dconf-editor_43.0-1_amd64.deb", "6099f51ce8c44e059ddcb03b2ca65df8411b759e1233e41e0013047074010240"),
    ("totem-common_43.0-2_all.deb", "23190cc8726d7b8bfe9a4362260cdb2c98d304b195104ffc7ea382593c991ad8"),
    ("file-roller_43.0-1_amd64.deb", "2bb8ba003a234b82228154ca5555c55e464b010d1d866605658d1cd510e52de2"),
    ("gitg_41-2_amd64.deb", "a63790fd3d9a455fd4ff418517ef8c57ebc574828c2e2d174bd8d1143879187b"),
    ("simple-scan_42.5-2_amd64.deb", "782842b780d6069fbc422122e40cd38de19c3577a8129e431744028b812ff2ef"),
    ("gnome-dictionary_40.0-3_amd64.deb", "428344ad24333010f81c3d6c9a6d77566cc12858603637551b38e622c8223f9d"),
    ("cheese-common_43.0-1_all.deb", "851b3595fcb7b5dbba1c646bfddd64a56907302e0b85db4c38dda1aa2336bfbb"),
    ("polari_43.0-1_amd64.deb", "e3d646f8dad9cc622072e07f15a30aaf87d25fc597691d36b4e32f4dd70dcb38"),
    ("gucharmap_1%3a15.0.2-1_amd64.deb", "ea4e73414d2844862e24043fd2b82634f7cda2b4d43fdd763701465bb132e4e3"),
    ("gnome-music_42.1-1_amd64.deb", "8d37f01b520928bc016801e677fee720db893e2dab95d89b389a41af6906e494"),
    ("sound-juicer_3.38.0-2.1_amd64.deb", "f72c13cf5b9a8975d918a2416640ac56eda44655561d7884c32b598f63ea2442"),
    ("gnome-maps_43.5-2~deb12u1_amd64.deb", "21e878ca104ab0e71d7204dedcab4958a0cf04b34864f4ea43df66bc62ffded5"),
    ("baobab_43.0-1_amd64.deb", "acab793673e0f559080b492a40281c5ea7da04da5830c28c346cca62860fad69"),
    ("gnome-clocks_43.0-1_amd64.deb", "cd92c912a6f69789785b9e898611a6f8ced7659597e000e8f7a92583cf259a46"),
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
CZECH_PATH = re.compile(r"/cs(?:_CZ)?/|[/._]cs(?:_CZ)?\.[a-z0-9]+$|[/_]czech\.lng$")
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
            command = ["apt-get", "download", "-q", debian_package(name) + "=" + debian_version(name)]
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


def debian_package(name):
    """The package a file name names, with its architecture unless "all"
    ("aisleriot_1%3a3.22.23-1_amd64.deb" -> "aisleriot:amd64")."""
    package, _, architecture = name.removesuffix(".deb").split("_")
    return package if architecture == "all" else package + ":" + architecture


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
    """The translations of a gettext catalogue, each a text of its own; a
    message whose translation is its English original (`_Python`, a
    language's or a program's name left as it is) is no Czech text."""
    catalogue = gettext.GNUTranslations(io.BytesIO(data))._catalog  # noqa: SLF001 (the parsed table)
    for key in sorted(catalogue, key=str):
        if key != "" and catalogue[key] and catalogue[key] != key:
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
    its own; the header, untranslated messages and those translated as their
    English original left out."""
    entry, field = {}, None
    for line in data.splitlines() + [""]:
        line = line.strip()
        keyword = line.split(" ", 1)[0] if line[:1].isalpha() else None
        if (not line or keyword in ("msgctxt", "msgid")) and "msgstr" in entry:
            original, translation = "".join(entry.get("msgid", [])), "".join(entry["msgstr"])
            if original and translation and translation != original:
                yield message_text(translation)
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


# Help pages (Mallard .page, DocBook .xml): comments and the blocks of their
# writers (credits, licence) go; code is marked as in HTML; inline markup is
# taken off, the items of a menu path or a key combination joined by " - "
# ("Hra - Nová", "Ctrl - Q"); every other element ends a line.
XML_DROPPED = re.compile(r"(?is)<!--.*?-->|<(info|articleinfo|bookinfo|sect1info|sect2info|legalnotice)\b.*?</\1\s*>")
XML_CODE = re.compile(r"(?is)<(code|cmd|input|output|sys|file|screen|programlisting|synopsis|command|filename"
                      r"|literal|userinput|computeroutput|envar|option|replaceable)\b[^>]*>(.*?)</\1\s*>")
XML_ITEMS = re.compile(r"(?i)</(gui|key|guimenu|guisubmenu|guimenuitem|keycap)\s*>\s*<(?=(?:gui|key|guimenu|guisubmenu"
                       r"|guimenuitem|keycap)\b)")
XML_INLINE = re.compile(r"(?i)</?(?:[a-z]+:)?(?:gui|guiseq|key|keyseq|keycombo|link|em|emphasis|app|application|span|hi"
                        r"|var|date|name|email|years|sub|sup|guilabel|guibutton|guimenu|guisubmenu|guimenuitem"
                        r"|menuchoice|keycap|ulink|xref|acronym|quote|firstterm|citetitle|systemitem|phrase"
                        r"|trademark|productname|abbrev|wordasword|foreignphrase|accel|mousebutton|interface"
                        r"|type|function|varname|classname)\b[^>]*>")


def xml_text(data):
    text = XML_DROPPED.sub("", data)
    text = XML_ITEMS.sub(r"</\1> - <", text)
    text = XML_CODE.sub(lambda m: CODE_OPEN + re.sub(r"<[^>]+>", "", m.group(2)) + CODE_CLOSE, text)
    text = XML_INLINE.sub("", text)
    text = re.sub(r"<[^>]+>", "\n", text)
    return html.unescape(text)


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
    elif name.endswith(".page") or (name.endswith(".xml") and "/share/help/" in name):
        yield xml_text(data.decode("utf-8", "replace"))
    elif name.endswith(".lng"):
        yield from plain_texts(data.decode("utf-8", "replace").replace("\\n", "\n"))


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
