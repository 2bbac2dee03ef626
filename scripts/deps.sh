# Sourced by ./run and ./test: installs the Debian packages the build needs,
# only when something is missing, so a second call does nothing. The lists
# hold everything a minimal Debian 12 lacks for ./run, ./test and the README's
# own commands.

# Packages needed to build and run the programs.
ROZ_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config librsvg2-bin
    qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core fonts-dejavu-extra)
# Packages needed on top of those to build and run the tests (clang and its
# runtime libraries build the fuzz targets), to build the Debian package
# (`cpack -G DEB`: dpkg-dev, and file for dpkg-shlibdeps) and to run
# bench/compare_sed.py and fuzz/make_seeds.py (python3, GNU sed, apt-get,
# dpkg-deb, GNU time).
ROZ_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils appstream dpkg-dev groff-base
    clang-14 libclang-rt-14-dev file python3 sed apt dpkg time)
# Packages for the web page: emscripten builds it (its JavaScript optimizer
# runs on Node.js and needs acorn), and its browser tests and benchmark drive
# headless Chromium through Selenium.
ROZ_WEB_PACKAGES=(emscripten node-acorn chromium chromium-driver python3-selenium)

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

# Configures build/ (Ninja, RelWithDebInfo) and builds what changed.
roz_build() {
    roz_build_dir build "$@"
}

# roz_build_dir DIR [CMAKE_ARGS...]: the same for another build dir beside
# build/, such as the sanitizer build. It configures every time (a few
# seconds when nothing changed; its output goes to DIR/configure.log and shows
# only when it fails), so the arguments given now count in a folder configured
# before; an option not given keeps the value the folder has.
roz_build_dir() {
    local root dir
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    dir="$root/$1"
    shift
    mkdir -p "$dir"
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$dir/configure.log" 2>&1 || {
        cat "$dir/configure.log" >&2
        return 1
    }
    cmake --build "$dir"
}

# The libFuzzer build (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/, used by ./test and fuzz/run.
roz_build_fuzz() {
    roz_build_dir build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DROZ_BUILD_FUZZ=ON \
        -DROZ_BUILD_TESTS=OFF -DROZ_BUILD_APP=OFF "$@"
}

# The page in build-web/ (emscripten, Release): the engine, the vocabulary and
# the site in build-web/site/. NODE_PATH lets a Node.js that does not look in
# Debian's folder for JavaScript packages find acorn for emscripten.
roz_build_web() {
    export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    roz_build_dir build-web -DCMAKE_TOOLCHAIN_FILE="$(roz_emscripten_toolchain)" \
        -DCMAKE_BUILD_TYPE=Release -DROZ_BUILD_WEB=ON -DROZ_KUDRNEJ="$root/build/bin/kudrnej" "$@"
}

# The CMake toolchain file of the installed emscripten.
roz_emscripten_toolchain() {
    local emcc
    emcc="$(readlink -f "$(command -v emcc)")"
    printf '%s\n' "$(dirname "$emcc")/cmake/Modules/Platform/Emscripten.cmake"
}
