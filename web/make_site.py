# SPDX-License-Identifier: MIT
"""Puts the page together in one folder that any static host can serve.

Copies the page's own files and the icon (in index.html @ROZ_VERSION@ and
@ROZ_RELEASE_DAY@ become the version and its date, as the window's about
line shows them), and writes engine.js: the
WebAssembly module as base64 followed by the loader emscripten made for it, so
the page needs no request for the module (a page opened from disk may not make
one). mending.js is the dictionary mode's module in the same form, loaded by
the page's worker on the mode's first use.

For installing and going offline it draws the icon as PNGs, writes the web
app manifest and fills in the service worker: the list of the page's files
and the name of their cache, a hash of every file, so that a new version of
the site gets a cache of its own. The dictionary mode's data file and its
licence notice are copied beside:

    make_site.py --module build-web/bin/engine-module.js \\
        --mending-module build-web/bin/mending-module.js --out build-web/site \\
        --icon window/icons/rozedazoz.svg --rsvg-convert /usr/bin/rsvg-convert \\
        --data build-web/data/dictionary.data \\
        --data-notice build-web/data/dictionary-licence.txt \\
        --version 0.3.0 --release-day 27.09.2009 web/index.html web/page.css ...
"""

import argparse
import base64
import hashlib
import json
import shutil
import subprocess
from pathlib import Path

ICON_SIZES = (192, 512)
# The page's colours (page.css): the light scheme's accent and background.
THEME_COLOUR = "#b5510d"
BACKGROUND_COLOUR = "#f3f2ee"
SERVICE_WORKER = "service-worker.js"
# Cached once fetched, not with the page: the dictionary mode's data.
FETCHED_LATER = ("dictionary.data",)


def manifest(version):
    return {
        "name": "(Ri)Rozedazoz",
        "short_name": "Rozedazoz",
        "description": "Přepíše český text do chatovací podoby a zase zpátky.",
        "lang": "cs",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "theme_color": THEME_COLOUR,
        "background_color": BACKGROUND_COLOUR,
        "version": version,
        "icons": [{"src": "icon.svg", "sizes": "any", "type": "image/svg+xml"}]
        + [{"src": f"icon-{size}.png", "sizes": f"{size}x{size}", "type": "image/png"}
           for size in ICON_SIZES],
    }


def fill_service_worker(out):
    """Names the cache after a hash of every file and lists the page's own."""
    files = sorted(p.name for p in out.iterdir() if p.is_file() and p.name != SERVICE_WORKER)
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (out / name).read_bytes())
    page = ["./"] + [name for name in files
                     if name not in FETCHED_LATER and not name.endswith(".txt")]
    worker = out / SERVICE_WORKER
    text = worker.read_text(encoding="utf-8")
    text = text.replace('"@ROZ_CACHE@"', json.dumps("rozedazoz-" + digest.hexdigest()[:16]))
    text = text.replace('["@ROZ_FILES@"]', json.dumps(page))
    text = text.replace('["@ROZ_FETCHED_LATER@"]', json.dumps(list(FETCHED_LATER)))
    worker.write_text(text, encoding="utf-8")


def write_module(loader, out, variable, what):
    wasm = loader.with_suffix(".wasm").read_bytes()
    out.write_text(
        f"// {what}: the WebAssembly module (base64) and its loader.\n"
        f'self.{variable} = "{base64.b64encode(wasm).decode("ascii")}";\n'
        + loader.read_text(encoding="utf-8"),
        encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--module", type=Path, required=True,
                        help="the loader emscripten wrote; the .wasm lies beside it")
    parser.add_argument("--mending-module", type=Path, required=True,
                        help="the same for the dictionary mode's module")
    parser.add_argument("--out", type=Path, required=True)
    parser.add_argument("--icon", type=Path, required=True)
    parser.add_argument("--rsvg-convert", required=True)
    parser.add_argument("--data", type=Path, required=True)
    parser.add_argument("--data-notice", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--release-day", required=True)
    parser.add_argument("files", type=Path, nargs="+")
    args = parser.parse_args()

    args.out.mkdir(parents=True, exist_ok=True)
    for old in args.out.iterdir():
        if old.is_file():
            old.unlink()
    for source in args.files:
        if source.name == "index.html":
            page = source.read_text(encoding="utf-8")
            page = page.replace("@ROZ_VERSION@", args.version)
            page = page.replace("@ROZ_RELEASE_DAY@", args.release_day)
            (args.out / source.name).write_text(page, encoding="utf-8")
        else:
            shutil.copyfile(source, args.out / source.name)
    shutil.copyfile(args.icon, args.out / "icon.svg")
    for size in ICON_SIZES:
        subprocess.run([args.rsvg_convert, f"--width={size}", f"--height={size}",
                        "--keep-aspect-ratio", f"--output={args.out / f'icon-{size}.png'}",
                        str(args.icon)], check=True)
    (args.out / "manifest.webmanifest").write_text(
        json.dumps(manifest(args.version), ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    shutil.copyfile(args.data, args.out / "dictionary.data")
    data_version = hashlib.sha256(args.data.read_bytes()).hexdigest()[:16]
    for name in ("dictionary.js", SERVICE_WORKER):
        script = args.out / name
        script.write_text(script.read_text(encoding="utf-8").replace("@ROZ_DATA_VERSION@", data_version),
                          encoding="utf-8")
    shutil.copyfile(args.data_notice, args.out / "dictionary-licence.txt")

    write_module(args.mending_module, args.out / "mending.js", "rozMendingWasm",
                 "The dictionary mode: the engine with it")
    write_module(args.module, args.out / "engine.js", "rozEngineWasm", "The engine")
    fill_service_worker(args.out)  # over every file, engine.js too


if __name__ == "__main__":
    main()
