# SPDX-License-Identifier: MIT
"""Puts the page together in one folder that any static host can serve.

Copies the page's own files and the icon (in index.html @ROZ_VERSION@ and
@ROZ_RELEASE_DAY@ become the version and its date, as the window's about
line shows them), and writes engine.js: the
WebAssembly module as base64 followed by the loader emscripten made for it, so
the page needs no request for the module (a page opened from disk may not make
one):

    make_site.py --module build-web/bin/engine-module.js --out build-web/site \\
        --icon window/icons/rozedazoz.svg --version 0.3.0 --release-day 27.09.2009 \\
        web/index.html web/page.css ...
"""

import argparse
import base64
import shutil
from pathlib import Path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--module", type=Path, required=True,
                        help="the loader emscripten wrote; the .wasm lies beside it")
    parser.add_argument("--out", type=Path, required=True)
    parser.add_argument("--icon", type=Path, required=True)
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

    wasm = args.module.with_suffix(".wasm").read_bytes()
    loader = args.module.read_text(encoding="utf-8")
    engine = (
        "// The engine: the WebAssembly module (base64) and its loader.\n"
        f'self.rozEngineWasm = "{base64.b64encode(wasm).decode("ascii")}";\n'
        + loader
    )
    # Written last: the build takes engine.js as the sign of a finished site.
    (args.out / "engine.js").write_text(engine, encoding="utf-8")


if __name__ == "__main__":
    main()
