# SPDX-License-Identifier: MIT
# Sourced by ./run and ./test: installs the Debian packages the build needs,
# only when something is missing, so a second call does nothing. The lists
# hold everything a minimal Debian 12 or 13 lacks for ./run, ./test and the
# README's own commands; no compiler version is pinned, each release's default
# serves.

# Packages needed to build and run the programs.
# gettext: xgettext, msgmerge and msgfmt for the message catalogues.
ROZ_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config librsvg2-bin gettext
    qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core fonts-dejavu-extra)
# Packages needed on top of those to build and run the tests (the system's
# default clang and its runtime libraries, libFuzzer among them, build the
# fuzz targets), to build the Debian package
# (`cpack -G DEB`: dpkg-dev, and file for dpkg-shlibdeps) and check it
# (lintian), to try the shell completion (bash-completion, zsh), the manual
# pages (groff-base, man-db) and the Czech messages (locales: localedef and
# the Czech locale source) and to run bench/compare_sed.py and
# fuzz/make_seeds.py (python3, GNU sed, apt-get, dpkg-deb, GNU time); the Czech
# dictionary and unmunch for the dictionary mode's tests and
# bench/fix_accuracy.py.
ROZ_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils appstream dpkg-dev groff-base
    clang libclang-rt-dev file python3 sed apt dpkg time lintian bash-completion zsh man-db locales
    hunspell-cs hunspell-tools)
# Packages for the web page: emscripten builds it (its JavaScript optimizer
# runs on Node.js and needs acorn), and its browser tests and benchmark drive
# headless Chromium through Selenium.
# The dictionary mode's data file is made from the Czech dictionary with
# unmunch, its icons drawn with rsvg-convert. The accessibility checker the
# tests run (axe-core) is kept in tests/web/vendor/, so nothing is fetched
# from outside Debian.
ROZ_WEB_PACKAGES=(emscripten node-acorn chromium chromium-driver python3-selenium
    hunspell-cs hunspell-tools librsvg2-bin)

roz_missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$pkg"
        fi
    done
}

roz_ensure_packages() {
    local missing
    mapfile -t missing < <(roz_missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || {
            echo "Missing packages: ${missing[*]}; run as root or install sudo." >&2
            return 1
        }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# roz_build_preset PRESET: configures and builds the configure preset PRESET of
# CMakePresets.json (strict: build/; sanitizers: build-asan/; fuzz:
# build-fuzz/). It configures every time (a few seconds when nothing changed;
# the output shows only when it fails), so a changed preset or option takes
# effect in a folder configured before; then it builds what changed.
roz_build_preset() {
    local root log
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    log="$(mktemp)"
    (cd "$root" && cmake --preset "$1") >"$log" 2>&1 || {
        cat "$log" >&2
        rm -f "$log"
        return 1
    }
    rm -f "$log"
    (cd "$root" && cmake --build --preset "$1")
}

# build/ as ./run and ./test build it: the window, kudrnej, the tests and the
# benchmark, with warnings as errors.
roz_build() {
    roz_build_preset strict
}

# The libFuzzer build (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/, used by ./test and fuzz/run.
roz_build_fuzz() {
    roz_build_preset fuzz
}

# The page in build-web/ (the preset web: emscripten, Release): the engine,
# the vocabulary and the site in build-web/site/. NODE_PATH lets a Node.js that
# does not look in Debian's folder for JavaScript packages find acorn for
# emscripten (the preset sets it too, for its own builds).
roz_build_web() {
    export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
    roz_build_preset web
}
