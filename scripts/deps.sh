# Sourced by ./run and ./test: installs the Debian packages the build needs,
# only when something is missing, so a second call does nothing.

# Packages needed to build and run the programs.
ROZ_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config librsvg2-bin
    qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core fonts-dejavu-extra)
# Packages needed on top of those to build and run the tests (clang and its
# runtime libraries build the fuzz targets).
ROZ_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils appstream dpkg-dev groff-base
    clang-14 libclang-rt-14-dev)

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

# Configures build/ once (Ninja, RelWithDebInfo) and builds what changed.
roz_build() {
    roz_build_dir build "$@"
}

# roz_build_dir DIR [CMAKE_ARGS...]: the same for another build dir beside
# build/, such as the sanitizer build (the arguments count when DIR is new).
roz_build_dir() {
    local root dir
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    dir="$root/$1"
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    cmake --build "$dir"
}

# The libFuzzer build (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/, used by ./test and fuzz/run.
roz_build_fuzz() {
    roz_build_dir build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DROZ_BUILD_FUZZ=ON \
        -DROZ_BUILD_TESTS=OFF -DROZ_BUILD_APP=OFF "$@"
}
